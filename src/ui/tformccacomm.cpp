/*
 * A modal dialog that picks one CCA-370H command from a radio list, with a two-character datum
 * code field beside it. A click on "送信" hands the chosen item and the field's text to
 * CheckCcaInput. Only a passing check stores the choice in choice_, with the datum the check read,
 * and accepts the dialog; a failing one keeps the dialog open with the fault in its status bar.
 */
#include "ui/tformccacomm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/dialog_parts.h"

TFormCcaComm::TFormCcaComm(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormCcaComm");
  setWindowTitle(QString::fromUtf8("Quor - CCA-370Hコマンド"));
  RadioGroupCommand =
      new RadioGroup(this, "RadioGroupCommand", "コマンド一覧",
                     {"リセット", "TMM出力指定", "WGS-84系", "日本測地系", "その他の測地系"}, 0);
  EditMapDatum = DatumEdit(this, 2);
  const CommandDialogParts parts(this);
  ButtonSend = parts.send;
  ButtonCancel = parts.cancel;
  StatusBar = parts.status;

  auto* datum = DatumRow(this, EditMapDatum);
  auto* side = new QVBoxLayout;
  side->addLayout(datum);
  side->addStretch();
  side->addWidget(ButtonSend);
  side->addWidget(ButtonCancel);
  auto* top = new QHBoxLayout;
  top->addWidget(RadioGroupCommand);
  top->addLayout(side);
  LayOutCommandDialog(this, top, StatusBar);

  connect(ButtonSend, &QPushButton::clicked, this, &TFormCcaComm::ButtonSendClick);
}

void TFormCcaComm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing starts without the fault message left from the previous send attempt.
  StatusBar->clearMessage();
}

void TFormCcaComm::ButtonSendClick() {
  CcaChoice c;
  c.item = RadioGroupCommand->ItemIndex();
  const InputCheck check = CheckCcaInput(c, EditMapDatum->text().toStdString());
  if (!InputPassed(check, StatusBar, EditMapDatum)) return;
  // The datum is taken from the check's result rather than from the raw field text.
  c.datum = check.datum;
  choice_ = c;
  accept();
}
