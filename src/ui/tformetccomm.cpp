/*
 * A window that mirrors the core's test dialog model in both directions. BuildControls seeds the
 * widgets from the model and wires each one either straight to a model field or to an etccomm
 * handler, which changes the model or acts through App. Every handler call is followed by Refresh,
 * which copies the model back into the widgets and rebuilds the list only when the model's
 * Revision has moved. The etccomm FormShow and FormClose calls bracket each showing, through
 * showEvent and done. Model() is asked afresh on each use, so the connection's model may appear or
 * vanish while the window is open.
 */
#include "ui/tformetccomm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/app.h"
#include "app/test_dialog_actions.h"
#include "app/test_dialog_handlers.h"
#include "ui/dialog_parts.h"

namespace {

// A sentence as long as the receivers send, to size the list by.
constexpr char kWidestRow[] =
    "$GPGGA,235959.000,3539.4880,N,13944.4800,E,1,12,0.9,1234.5,M,39.4,M,,0000*4E";

// A row as shown: the line end the received text keeps is not drawn.
QString RowText(const std::string& row) {
  // Drops every trailing CR and LF, in any order. For example, "…*4E\r\n" is shown as "…*4E"; line
  // ends inside the row are kept.
  QString text = QString::fromStdString(row);
  while (text.endsWith('\r') || text.endsWith('\n')) text.chop(1);
  return text;
}

}  // namespace

TFormEtcComm::TFormEtcComm(App& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName("TFormEtcComm");
  setWindowTitle(QString::fromUtf8("Quor - テストダイアログ"));
  BuildControls();
  Refresh();
}

TestDialogModel& TFormEtcComm::Model() {
  // A null answer means App has no test dialog model to give. Reads and writes then go to
  // detached_ only and reach no connection.
  TestDialogModel* m = app_.TestDialog();
  return m ? *m : detached_;
}

void TFormEtcComm::BuildControls() {
  // The controls start from the model as it stands when the window is built; later changes arrive
  // through Refresh.
  const TestDialogModel& m = Model();

  ListBoxMesg = new QListWidget(this);
  ListBoxMesg->setObjectName("ListBoxMesg");
  ListBoxMesg->setSelectionMode(QAbstractItemView::SingleSelection);
  // A row longer than the list is scrolled to, not cut: each row is as wide
  // as its text, and the list scrolls sideways by the pixel.
  ListBoxMesg->setTextElideMode(Qt::ElideNone);
  ListBoxMesg->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  ListBoxMesg->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // There is no vertical bar: the height set below already holds kMaxRows rows, and RefreshRows
  // scrolls to the newest one.
  ListBoxMesg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  {
    // The list is drawn on the window's background colour instead of the usual text-field base.
    QPalette greyed = ListBoxMesg->palette();
    greyed.setColor(QPalette::Base, greyed.color(QPalette::Window));
    ListBoxMesg->setPalette(greyed);
    // Room for the longest sentence and for every row the list may hold.
    const QFontMetrics fm(ListBoxMesg->font());
    const int frame = 2 * ListBoxMesg->frameWidth();
    const int scrollBar = ListBoxMesg->horizontalScrollBar()->sizeHint().height();
    // Width is the pixel advance of kWidestRow, plus both frame edges, plus 12. Height gives each
    // of kMaxRows rows the font height plus 2, then adds the frames, the horizontal bar's height
    // and 4. With a 16-pixel font, for example, each row takes 18 pixels.
    ListBoxMesg->setFixedSize(
        fm.horizontalAdvance(QString::fromUtf8(kWidestRow)) + frame + 12,
        static_cast<int>(TestDialogModel::kMaxRows) * (fm.height() + 2) + frame + scrollBar + 4);
  }

  RadioGroupMode = new QGroupBox(QString::fromUtf8("表示情報"), this);
  RadioGroupMode->setObjectName("RadioGroupMode");
  // The group is parented to the group box, which owns it. Button ids 0 to 2 are the mode numbers
  // the model stores.
  modeButtons_ = new QButtonGroup(RadioGroupMode);
  auto* modes = new QHBoxLayout(RadioGroupMode);  // three columns
  const char* const kModes[] = {"センテンス", "PPS間隔", "位置統計"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(kModes[i]), RadioGroupMode);
    b->setObjectName(QString("RadioGroupModeItem%1").arg(i));
    modeButtons_->addButton(b, i);
    modes->addWidget(b);
  }
  // The model's mode must be 0, 1 or 2, since button() knows no other id.
  modeButtons_->button(m.RadioGroupMode)->setChecked(true);

  ButtonPause = DialogButton(this, "ButtonPause", "表示開始");
  ButtonClear = DialogButton(this, "ButtonClear", "クリア");
  CheckBoxToLogFile = MakeCheckBox(this, "CheckBoxToLogFile", "センテンスをログに出力",
                                   m.CheckBoxToLogFile);
  LabelCommand = MakeLabel(this, "コマンド", "LabelCommand");
  EditCommand = new QLineEdit(QString::fromStdString(m.EditCommand), this);
  EditCommand->setObjectName("EditCommand");
  // The field refuses more characters than the model's command limit.
  EditCommand->setMaxLength(static_cast<int>(TestDialogModel::kMaxCommandLength));
  LabelCommand->setBuddy(EditCommand);
  CheckBoxCrLf = MakeCheckBox(this, "CheckBoxCrLf", "コマンドに改行コード付加", m.CheckBoxCrLf);
  CheckBoxAutoSync =
      MakeCheckBox(this, "CheckBoxAutoSync", "クライアントとしても動作", m.CheckBoxAutoSync);
  ButtonLogOut = DialogButton(this, "ButtonLogOut", "ログ出力");
  ButtonSyncServ = DialogButton(this, "ButtonSyncServ", "ｻｰﾊﾞと同期");
  ButtonSendComm = DialogButton(this, "ButtonSendComm", "ｺﾏﾝﾄﾞ送信");
  ButtonCancel = DialogButton(this, "ButtonCancel", "閉じる");
  for (QPushButton* b :
       {ButtonPause, ButtonClear, ButtonLogOut, ButtonSyncServ, ButtonSendComm, ButtonCancel}) {
    // With no button taking Enter, Enter in the command field only fires its returnPressed
    // connection, so one keypress sends once.
    b->setAutoDefault(false);
  }
  LabelChecksum = MakeLabel(this, "", "LabelChecksum");
  StatusBar = DialogStatusBar(this);

  // The controls under the list; the buttons stand in the two right columns.
  auto* grid = new QGridLayout;
  // Row 0 holds the mode group across columns 0 and 1, with Pause and Clear aligned to its bottom.
  grid->addWidget(RadioGroupMode, 0, 0, 1, 2);
  grid->addWidget(ButtonPause, 0, 2, Qt::AlignBottom);
  grid->addWidget(ButtonClear, 0, 3, Qt::AlignBottom);
  grid->addWidget(CheckBoxToLogFile, 1, 0);
  grid->addWidget(CheckBoxAutoSync, 1, 1);
  grid->addWidget(ButtonLogOut, 1, 2);
  grid->addWidget(ButtonSyncServ, 1, 3);
  auto* command = new QHBoxLayout;
  command->addWidget(LabelCommand);
  command->addWidget(EditCommand, 1);
  grid->addLayout(command, 2, 0, 1, 2);
  grid->addWidget(ButtonSendComm, 2, 3);
  grid->addWidget(CheckBoxCrLf, 3, 0);
  grid->addWidget(LabelChecksum, 3, 1);
  grid->addWidget(ButtonCancel, 3, 3);
  grid->setColumnStretch(1, 1);

  auto* root = new QVBoxLayout(this);
  root->addWidget(ListBoxMesg);
  root->addLayout(grid);
  root->addWidget(StatusBar);
  // SetFixedSize makes the dialog take its layout's size hint and refuse resizing.
  root->setSizeConstraint(QLayout::SetFixedSize);  // fixed border

  connect(ButtonPause, &QPushButton::clicked, this, &TFormEtcComm::ButtonPauseClick);
  connect(ButtonClear, &QPushButton::clicked, this, &TFormEtcComm::ButtonClearClick);
  connect(ButtonLogOut, &QPushButton::clicked, this, &TFormEtcComm::ButtonLogOutClick);
  connect(ButtonSendComm, &QPushButton::clicked, this, &TFormEtcComm::ButtonSendCommClick);
  // Enter in the command field sends, as the button does.
  connect(EditCommand, &QLineEdit::returnPressed, this, &TFormEtcComm::ButtonSendCommClick);
  connect(ButtonSyncServ, &QPushButton::clicked, this, &TFormEtcComm::ButtonSyncServClick);
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  // This uses clicked, not toggled, so the setChecked in Refresh does not call the handler again.
  connect(CheckBoxAutoSync, &QCheckBox::clicked, this, &TFormEtcComm::CheckBoxAutoSyncClick);
  connect(CheckBoxToLogFile, &QCheckBox::toggled, this,
          [this](bool on) { Model().CheckBoxToLogFile = on; });
  connect(CheckBoxCrLf, &QCheckBox::toggled, this, [this](bool on) { Model().CheckBoxCrLf = on; });
  // idClicked fires only on user clicks, so setChecked at start-up does not call the handler.
  connect(modeButtons_, &QButtonGroup::idClicked, this,
          [this](int id) { etccomm::RadioGroupModeClick(Model(), id); });
  // textChanged also fires on programmatic setText, not only on typing.
  connect(EditCommand, &QLineEdit::textChanged, this, [this](const QString& text) {
    etccomm::EditCommandChange(Model(), text.toStdString());
  });
}

void TFormEtcComm::Refresh() {
  const TestDialogModel& m = Model();
  ButtonPause->setText(QString::fromStdString(m.ButtonPauseCaption));
  ButtonSyncServ->setEnabled(m.ButtonSyncServEnabled);
  // The box is set only when it differs from the model, so the model stays the one source of the
  // check state.
  if (CheckBoxAutoSync->isChecked() != m.CheckBoxAutoSync) {
    CheckBoxAutoSync->setChecked(m.CheckBoxAutoSync);
  }
  const QString status = QString::fromStdString(m.StatusBar);
  // The message is shown again only when it changes, so an unchanged model does not keep rewriting
  // it.
  if (StatusBar->currentMessage() != status) StatusBar->showMessage(status);
  // The checksum text is recomputed from App on every refresh, not kept in the model.
  LabelChecksum->setText(QString::fromStdString(etccomm::LabelChecksumText(app_)));
  RefreshRows();
}

void TFormEtcComm::RefreshRows() {
  const TestDialogModel& m = Model();
  // rowsShown_ forces the first build even when the model's Revision equals the initial
  // shownRevision_ of 0.
  if (rowsShown_ && m.Revision == shownRevision_) return;
  rowsShown_ = true;
  shownRevision_ = m.Revision;
  // All items are dropped and rebuilt from the model's rows, so the list always matches them
  // exactly.
  ListBoxMesg->clear();
  for (const std::string& row : m.ListBoxMesg) {
    auto* item = new QListWidgetItem(RowText(row), ListBoxMesg);
    // The whole row again as its tooltip, escaped so received text is never
    // drawn as markup.
    item->setToolTip(Qt::convertFromPlainText(item->text(), Qt::WhiteSpaceNoWrap));
  }
  // The newest row, last in the model, is brought into view after every rebuild.
  ListBoxMesg->scrollToBottom();
}

void TFormEtcComm::showEvent(QShowEvent* event) {
  // FormShow runs before Refresh, so the widgets show whatever FormShow set in the model.
  etccomm::FormShow(Model());
  Refresh();
  QDialog::showEvent(event);
  // Focus is set after the base showEvent so the shown dialog keeps it.
  EditCommand->setFocus();  // the one field to type in
}

void TFormEtcComm::done(int result) {
  // done is reached by accept, by reject (the "閉じる" button, Escape) and by closing the window, so
  // FormClose runs on every way out.
  etccomm::FormClose(Model());
  QDialog::done(result);
}

void TFormEtcComm::ButtonPauseClick() {
  etccomm::ButtonPauseClick(Model());
  Refresh();
}

void TFormEtcComm::ButtonClearClick() {
  etccomm::ButtonClearClick(Model());
  Refresh();
}

void TFormEtcComm::ButtonLogOutClick() {
  etccomm::ButtonLogOutClick(Model(), app_);
  Refresh();
}

void TFormEtcComm::ButtonSendCommClick() {
  // When there was nothing to send, focus goes back to the command field for typing.
  if (etccomm::ButtonSendCommClick(app_) == etccomm::SendCommOutcome::kEmpty) {
    EditCommand->setFocus();
  }
  Refresh();
}

void TFormEtcComm::ButtonSyncServClick() {
  etccomm::ButtonSyncServClick(app_);
  Refresh();
}

// checked is the state after the user's click, passed on by the clicked signal.
void TFormEtcComm::CheckBoxAutoSyncClick(bool checked) {
  etccomm::CheckBoxAutoSyncClick(Model(), checked);
  Refresh();
}
