/*
 * A modal dialog that builds a GT-77 command choice: which NMEA sentences to output, the TRAIM
 * switch, 1PPS control and the datum. Each showing re-ticks the sentence boxes from cfg_ and
 * clears the status bar. "送信" collects the boxes and radio indexes into a Gt77Choice and passes
 * them, with the datum item, the datum text and baseMesg_, to CheckGt77Input. Only a passing check
 * stores the choice and accepts; otherwise the fault stays in the status bar, and focus moves to
 * the datum field when the check blames it.
 */
#include "ui/tformgt77comm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "ui/dialog_parts.h"

TFormGT77Comm::TFormGT77Comm(const ReceiverConfig& cfg, int baseMesg, QWidget* parent)
    : QDialog(parent), cfg_(cfg), baseMesg_(baseMesg) {
  setObjectName("TFormGT77Comm");
  setWindowTitle(QString::fromUtf8("Quor - GT-77コマンド"));

  GroupBox1 = new QGroupBox(QString::fromUtf8("ｾﾝﾃﾝｽの選択"), this);
  GroupBox1->setObjectName("GroupBox1");
  auto* sentences = new QGridLayout(GroupBox1);
  // The names follow ReceiverConfig's sentence index order, because box i is read and written as
  // sentence i.
  static const char* const kNames[ReceiverConfig::kSentenceKinds] = {"GGA", "GSA", "GSV", "RMC",
                                                                     "GLL", "ZDA", "VTG"};
  for (int i = 0; i < ReceiverConfig::kSentenceKinds; ++i) {
    auto* b = new QCheckBox(kNames[i], GroupBox1);
    b->setObjectName(QString("CheckBox") + kNames[i]);
    sentenceBoxes_[i] = b;
    // Boxes fill two columns row by row: with i = 5, ZDA lands at row 2, column 1, and VTG (i = 6)
    // at row 3, column 0.
    sentences->addWidget(b, i / 2, i % 2);
  }
  // "tps" is what the program reads its 1PPS status from: always on.
  CheckBoxtps = new QCheckBox("tps", GroupBox1);
  CheckBoxtps->setObjectName("CheckBoxtps");
  CheckBoxtps->setChecked(true);
  // The box is shown ticked and greyed out, and ButtonSendClick never reads it.
  CheckBoxtps->setEnabled(false);
  sentences->addWidget(CheckBoxtps, 3, 1);

  RadioGroupTraimSw =
      new RadioGroup(this, "RadioGroupTraimSw", "TRAIMｽｲｯﾁ", {"OFF", "ON[1]", "ON[2]"}, 0);
  // Starts on index 1, "常時出力".
  RadioGroupPpsCntl = new RadioGroup(this, "RadioGroupPpsCntl", "１PPSｺﾝﾄﾛｰﾙ",
                                     {"出力停止", "常時出力", "通常出力", "高信頼ﾓｰﾄﾞ"}, 1);
  RadioGroupMapDatum =
      new RadioGroup(this, "RadioGroupMapDatum", "測地系", {"WGS-84系", "日本測地系", "その他"}, 0);
  EditMapDatum = DatumEdit(this, 3);
  CheckBoxPpsRvs = new QCheckBox(QString::fromUtf8("1PPS反転"), this);
  CheckBoxPpsRvs->setObjectName("CheckBoxPpsRvs");
  // The box is laid out but hidden, and nothing in this dialog reads it.
  CheckBoxPpsRvs->setVisible(false);
  const CommandDialogParts parts(this);
  ButtonSend = parts.send;
  ButtonCancel = parts.cancel;
  StatusBar = parts.status;

  auto* datum = DatumRow(this, EditMapDatum);
  datum->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(GroupBox1);
  left->addWidget(RadioGroupTraimSw);
  auto* middle = new QVBoxLayout;
  middle->addWidget(RadioGroupPpsCntl);
  middle->addWidget(RadioGroupMapDatum);
  middle->addLayout(datum);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ButtonSend);
  buttons->addWidget(ButtonCancel);
  buttons->addWidget(CheckBoxPpsRvs);
  buttons->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(middle);
  top->addLayout(buttons);
  LayOutCommandDialog(this, top, StatusBar);

  connect(ButtonSend, &QPushButton::clicked, this, &TFormGT77Comm::ButtonSendClick);
}

void TFormGT77Comm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  for (int i = 0; i < ReceiverConfig::kSentenceKinds; ++i) {
    // Ticks left unsent from an earlier showing are replaced by the configuration's current state.
    sentenceBoxes_[i]->setChecked(cfg_.SentenceEnabled[i]);
  }
  StatusBar->clearMessage();
}

void TFormGT77Comm::ButtonSendClick() {
  Gt77Choice c;
  for (int i = 0; i < ReceiverConfig::kSentenceKinds; ++i) {
    c.sentences[i] = sentenceBoxes_[i]->isChecked();
  }
  // These are the radio indexes as laid out, starting from 0.
  c.traim = RadioGroupTraimSw->ItemIndex();
  c.ppsControl = RadioGroupPpsCntl->ItemIndex();
  const InputCheck check = CheckGt77Input(c, RadioGroupMapDatum->ItemIndex(),
                                          EditMapDatum->text().toStdString(), baseMesg_);
  if (!InputPassed(check, StatusBar, EditMapDatum)) return;
  choice_ = c;
  accept();
}
