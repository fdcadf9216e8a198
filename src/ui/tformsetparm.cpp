/*
 * Builds the settings dialog's widgets and keeps them in step with a SettingsDialog model, which
 * holds the values, decides which controls are enabled and what the status bar says, and checks
 * the input. Each user action makes the same round trip: Collect copies the widgets into model_,
 * the matching model handler runs, and Refresh copies the model back into the widgets. showEvent
 * lets the model prepare with FormShow and then fills the widgets. The set button closes the
 * dialog as accepted only when the model's ButtonSetClick reports success, which leaves the values
 * in Model() for the caller. The cancel button rejects without any call to the model.
 */
#include "ui/tformsetparm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/app.h"
#include "ui/dialog_parts.h"
#include "ui/spin_button.h"
#include "ui/trs232setup.h"

namespace {

// Builds a drop-down under the given object name, with the items in the order given. An item's
// index is what currentIndex reports and what the model stores; for example, the fifth entry of
// the port list is index 4.
QComboBox* MakeList(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  for (const char* item : items) c->addItem(QString::fromUtf8(item));
  return c;
}

// A spin edit's text box and arrows side by side, the arrows wired to the
// two handlers.
template <typename Up, typename Down>
QHBoxLayout* SpinRow(TFormSetParm* form, QLineEdit* edit, const SpinButton& spin, Up up, Down down) {
  // The connections use form as their context, so they end when the dialog is destroyed. up and
  // down are member pointers such as &TFormSetParm::CSpinButtonTimeZoneUpClick.
  QObject::connect(spin.up, &QToolButton::clicked, form, up);
  QObject::connect(spin.down, &QToolButton::clicked, form, down);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  row->addWidget(edit);
  row->addWidget(spin.widget);
  return row;
}

}  // namespace

// The model is built before any widget exists, from the live settings, the own address and the own
// server addresses. BuildControls then only creates widgets; they get their values in showEvent,
// not here.
TFormSetParm::TFormSetParm(App& app, QWidget* parent)
    : QDialog(parent),
      app_(app),
      // Without a network there is no own address to show.
      model_(app.settings, app.NetworkAvailable ? app.OwnIpAddress : std::string(),
             app.OwnServerAddresses()) {
  setObjectName("TFormSetParm");
  setWindowTitle(QString::fromUtf8("Quor - 条件設定"));
  BuildControls();
}

TFormSetParm::~TFormSetParm() = default;

void TFormSetParm::BuildControls() {
  // Receiver and line.
  auto* lineBox = new QGroupBox(this);
  auto* lg = new QGridLayout(lineBox);
  ComboBoxPort = MakeList(lineBox, "ComboBoxPort", {"ﾎﾟｰﾄ1", "ﾎﾟｰﾄ2", "ﾎﾟｰﾄ3", "ﾎﾟｰﾄ4", "ﾈｯﾄﾜｰｸ"});
  ComboBoxReceiver = MakeList(lineBox, "ComboBoxReceiver",
                              {"Ｊｕｐｉｔｅｒ", "GT-77", "CCA-370H", "Garmin std", "その他"});
  ButtonCommParm = DialogButton(lineBox, "ButtonCommParm", "通信条件...");
  // Not auto-default, so Enter in the dialog goes to the set button, the one default button,
  // rather than to whichever push button has focus.
  ButtonCommParm->setAutoDefault(false);
  lg->addWidget(MakeLabel(lineBox, "接続先"), 0, 0);
  lg->addWidget(ComboBoxPort, 0, 1);
  lg->addWidget(MakeLabel(lineBox, "受信機"), 1, 0);
  lg->addWidget(ComboBoxReceiver, 1, 1);
  lg->addWidget(ButtonCommParm, 2, 1);

  RadioGroupBaseMesg = new RadioGroup(this, "RadioGroupBaseMesg", "基準センテンス", {"ＧＧＡ", "ＲＭＣ"}, 0);
  RadioGroupAutoAdjust = new RadioGroup(this, "RadioGroupAutoAdjust", "自動校正", {"しない", "す　る"}, 1);
  RadioGroupBeepCond = new RadioGroup(this, "RadioGroupBeepCond", "Ｂｅｅｐ音条件",
                                      {"鳴らさない", "毎　秒", "通信不安定"}, 2);
  RadioGroupLanOpt = new RadioGroup(this, "RadioGroupLanOpt", "ﾌﾟﾛﾄｺﾙ", {"Quor", "SNTP"}, 1);

  // Time offsets.
  auto* timeBox = new QGroupBox(this);
  auto* tg = new QGridLayout(timeBox);
  EditTimeZone = SpinEdit(timeBox, "EditTimeZone");
  EditdSec = SpinEdit(timeBox, "EditdSec");
  EditSyncParm = SpinEdit(timeBox, "EditSyncParm");
  // Each spin button is a widget with separate up and down tool buttons. Only the widget is kept
  // as a member, so Refresh can enable or disable it as it does for CSpinButtondSec; the arrows
  // are wired through SpinRow.
  const SpinButton tz = MakeSpinButton(timeBox, "CSpinButtonTimeZone");
  const SpinButton ds = MakeSpinButton(timeBox, "CSpinButtondSec");
  const SpinButton sp = MakeSpinButton(timeBox, "CSpinButtonSyncParm");
  CSpinButtonTimeZone = tz.widget;
  CSpinButtondSec = ds.widget;
  CSpinButtonSyncParm = sp.widget;
  tg->addWidget(MakeLabel(timeBox, "時差（時）"), 0, 0);
  tg->addLayout(SpinRow(this, EditTimeZone, tz, &TFormSetParm::CSpinButtonTimeZoneUpClick,
                        &TFormSetParm::CSpinButtonTimeZoneDownClick), 0, 1);
  tg->addWidget(MakeLabel(timeBox, "秒補正"), 1, 0);
  tg->addLayout(SpinRow(this, EditdSec, ds, &TFormSetParm::CSpinButtondSecUpClick,
                        &TFormSetParm::CSpinButtondSecDownClick), 1, 1);
  tg->addWidget(MakeLabel(timeBox, "同期調整"), 2, 0);
  tg->addLayout(SpinRow(this, EditSyncParm, sp, &TFormSetParm::CSpinButtonSyncParmUpClick,
                        &TFormSetParm::CSpinButtonSyncParmDownClick), 2, 1);

  // Logging and the store.
  auto* storeBox = new QGroupBox(this);
  auto* sg = new QVBoxLayout(storeBox);
  CheckBoxLogOut = MakeCheckBox(storeBox, "CheckBoxLogOut", "ログを出力");
  CheckBoxLogRequests = MakeCheckBox(storeBox, "CheckBoxLogRequests", "要求ごとに記録");
  CheckBoxAddregistory = MakeCheckBox(storeBox, "CheckBoxAddregistory", "ｼｽﾃﾑに保存");
  ButtonDelRegistory = DialogButton(storeBox, "ButtonDelRegistory", "ｼｽﾃﾑから削除");
  ButtonDelRegistory->setAutoDefault(false);
  sg->addWidget(CheckBoxLogOut);
  sg->addWidget(CheckBoxLogRequests);
  sg->addWidget(CheckBoxAddregistory);
  sg->addWidget(ButtonDelRegistory);

  // The network client.
  auto* sntpBox = new QGroupBox(QString::fromUtf8("SNTP環境"), this);
  sntpBox->setObjectName("GroupBoxSntp");
  auto* ng = new QGridLayout(sntpBox);
  ComboBoxServerIpAddr = new QComboBox(sntpBox);
  ComboBoxServerIpAddr->setObjectName("ComboBoxServerIpAddr");
  ComboBoxServerIpAddr->setEditable(true);
  // Editable with NoInsert: the user may type any server name, which Collect reads back through
  // currentText, but typing never adds an entry to the preset list.
  ComboBoxServerIpAddr->setInsertPolicy(QComboBox::NoInsert);
  // The presets appear in kPresetServers order; a name that is not among them still reaches the
  // model as typed text.
  for (const char* name : kPresetServers) ComboBoxServerIpAddr->addItem(name);
  ComboBoxServerIpAddr->setMinimumWidth(200);
  EditMyIpAddr = new QLineEdit(sntpBox);
  EditMyIpAddr->setObjectName("EditMyIpAddr");
  // Read-only: it shows the own address handed to the model, which is empty when there is no
  // network.
  EditMyIpAddr->setReadOnly(true);
  EditNtpIntv = SpinEdit(sntpBox, "EditNtpIntv");
  const SpinButton ni = MakeSpinButton(sntpBox, "CSpinButtonNtpIntv");
  CSpinButtonNtpIntv = ni.widget;
  auto* intervalRow = SpinRow(this, EditNtpIntv, ni, &TFormSetParm::CSpinButtonNtpIntvUpClick,
                              &TFormSetParm::CSpinButtonNtpIntvDownClick);
  intervalRow->addWidget(MakeLabel(sntpBox, "分"));
  intervalRow->addStretch();
  ng->addWidget(MakeLabel(sntpBox, "サーバ"), 0, 0);
  ng->addWidget(ComboBoxServerIpAddr, 0, 1, 1, 2);
  ng->addWidget(MakeLabel(sntpBox, "自ｱﾄﾞﾚｽ"), 1, 0);
  ng->addWidget(EditMyIpAddr, 1, 1, 1, 2);
  ng->addWidget(MakeLabel(sntpBox, "接続間隔"), 2, 0);
  ng->addLayout(intervalRow, 2, 1);
  // The protocol choice spans rows 0 to 2 in column 3, beside the server, address and interval
  // rows.
  ng->addWidget(RadioGroupLanOpt, 0, 3, 3, 1);
  CheckBoxServeLocalClock =
      MakeCheckBox(sntpBox, "CheckBoxServeLocalClock", "時刻源がなくてもPCの時計を配信(Stratum 10)");
  ng->addWidget(CheckBoxServeLocalClock, 3, 0, 1, 4);
  EditKeyFile = new QLineEdit(sntpBox);
  EditKeyFile->setObjectName("EditKeyFile");
  EditKeyFile->setPlaceholderText(QString::fromUtf8("なし(所有者だけが読めるファイル)"));
  EditServerKey = new QLineEdit(sntpBox);
  EditServerKey->setObjectName("EditServerKey");
  EditServerKey->setMaximumWidth(110);
  // Grid rows follow the row numbers, not the order of the calls. The key rows sit in row 6, below
  // the reply-target rows 4 and 5 even though those are added after them.
  ng->addWidget(MakeLabel(sntpBox, "鍵ﾌｧｲﾙ"), 6, 0);
  ng->addWidget(EditKeyFile, 6, 1, 1, 2);
  auto* keyRow = new QHBoxLayout;
  keyRow->addWidget(MakeLabel(sntpBox, "ｻｰﾊﾞの鍵番号"));
  keyRow->addWidget(EditServerKey);
  keyRow->addStretch();
  ng->addLayout(keyRow, 6, 3);
  // Who may ask: the own protocol by LanAccess, SNTP by the allow list.
  ComboBoxLanAccess = MakeList(sntpBox, "ComboBoxLanAccess",
                               {"自ﾈｯﾄﾜｰｸ・ﾌﾟﾗｲﾍﾞｰﾄ", "全て", "応答しない"});
  EditNtpAllow = new QLineEdit(sntpBox);
  EditNtpAllow->setObjectName("EditNtpAllow");
  EditNtpAllow->setPlaceholderText(QString::fromUtf8("空欄: 全て (例 192.168.0.0/16 fd00::/8)"));
  ng->addWidget(MakeLabel(sntpBox, "Quor応答先"), 4, 0);
  ng->addWidget(ComboBoxLanAccess, 4, 1, 1, 2);
  ng->addWidget(MakeLabel(sntpBox, "SNTP応答先"), 5, 0);
  ng->addWidget(EditNtpAllow, 5, 1, 1, 3);

  // What the user knows of the hardware's delays (the receiver cannot show
  // them): a USB adapter's 1PPS latency, a receiver's sentence timing.
  auto* delayBox = new QGroupBox(QString::fromUtf8("遅延"), this);
  delayBox->setObjectName("GroupBoxDelay");
  auto* dg = new QGridLayout(delayBox);
  // Builds a QSpinBox clamped to lo..hi. When special is given, Qt shows that text in place of the
  // number whenever the value is at the minimum.
  const auto spin = [&](const char* name, int lo, int hi, const char* special) {
    auto* box = new QSpinBox(delayBox);
    box->setObjectName(name);
    box->setRange(lo, hi);
    if (special) box->setSpecialValueText(QString::fromUtf8(special));
    return box;
  };
  SpinPpsDelay = spin("SpinPpsDelay", 0, Settings::kPpsDelayMaxUs, nullptr);
  SpinPpsSpread = spin("SpinPpsSpread", 0, Settings::kPpsDelayMaxUs, nullptr);
  // The range starts at -1 so that the minimum shows the special text. A value of -1 reads as
  // taken from the receiver kind, while 0 up to kSentenceDelayMaxMs are real milliseconds.
  SpinSentenceDelay = spin("SpinSentenceDelay", -1, Settings::kSentenceDelayMaxMs, "受信機の種類から");
  SpinSentenceSpread = spin("SpinSentenceSpread", -1, Settings::kSentenceDelayMaxMs, "受信機の種類から");
  dg->addWidget(MakeLabel(delayBox, "1PPS信号の遅れ(μ秒)"), 0, 0);
  dg->addWidget(SpinPpsDelay, 0, 1);
  dg->addWidget(MakeLabel(delayBox, "その誤差 ±"), 0, 2);
  dg->addWidget(SpinPpsSpread, 0, 3);
  dg->addWidget(MakeLabel(delayBox, "センテンスの遅れ(ミリ秒)"), 1, 0);
  dg->addWidget(SpinSentenceDelay, 1, 1);
  dg->addWidget(MakeLabel(delayBox, "ばらつき"), 1, 2);
  dg->addWidget(SpinSentenceSpread, 1, 3);

  ButtonSet = DialogButton(this, "ButtonSet", "設定");
  // The one default button: Enter anywhere in the dialog clicks it.
  ButtonSet->setDefault(true);
  ButtonCancel = DialogButton(this, "ButtonCancel", "取消");
  ButtonCancel->setAutoDefault(false);
  StatusBar = DialogStatusBar(this);

  auto* left = new QVBoxLayout;
  left->addWidget(lineBox);
  left->addWidget(RadioGroupBaseMesg);
  left->addStretch();
  auto* middle = new QVBoxLayout;
  middle->addWidget(timeBox);
  middle->addWidget(RadioGroupAutoAdjust);
  CheckBoxFreqAdjust = MakeCheckBox(this, "CheckBoxFreqAdjust", "周波数補正");
  middle->addWidget(CheckBoxFreqAdjust);
  middle->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(RadioGroupBeepCond);
  right->addWidget(storeBox);
  right->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ButtonSet);
  buttons->addWidget(ButtonCancel);
  buttons->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addLayout(middle);
  top->addLayout(right);
  top->addLayout(buttons);
  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addWidget(sntpBox);
  root->addWidget(delayBox);
  root->addWidget(StatusBar);
  // SetFixedSize gives the dialog its layout's size hint and keeps the user from resizing it.
  root->setSizeConstraint(QLayout::SetFixedSize);

  // activated fires only on a user choice, not when Refresh sets the index, so a model handler is
  // not re-entered by its own update.
  connect(ComboBoxPort, &QComboBox::activated, this, &TFormSetParm::ComboBoxPortChange);
  connect(ComboBoxReceiver, &QComboBox::activated, this, &TFormSetParm::ComboBoxReceiverChange);
  connect(ButtonCommParm, &QPushButton::clicked, this, &TFormSetParm::ButtonCommParmClick);
  connect(&RadioGroupAutoAdjust->Buttons(), &QButtonGroup::idClicked, this,
          &TFormSetParm::RadioGroupAutoAdjustClick);
  connect(&RadioGroupBaseMesg->Buttons(), &QButtonGroup::idClicked, this,
          &TFormSetParm::RadioGroupAutoAdjustClick);
  connect(ButtonSet, &QPushButton::clicked, this, &TFormSetParm::ButtonSetClick);
  // Cancel goes straight to reject. Nothing is collected, and the main window applies Model() only
  // on Accepted.
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonDelRegistory, &QPushButton::clicked, this, &TFormSetParm::ButtonDelRegistoryClick);
}

void TFormSetParm::showEvent(QShowEvent* event) {
  // The base handler runs first. FormShow then lets the model prepare before Refresh fills the
  // widgets, so the dialog opens showing the model's values.
  QDialog::showEvent(event);
  model_.FormShow();
  Refresh();
}

void TFormSetParm::Collect() {
  // Writes into the model through a reference. The spin-edit texts EditTimeZone, EditdSec,
  // EditSyncParm and EditNtpIntv are not read here; they flow only from the model to the widgets
  // and change through the spin handlers.
  SettingsDialog& m = model_;
  m.ComboBoxPort = ComboBoxPort->currentIndex();
  m.ComboBoxReceiver = ComboBoxReceiver->currentIndex();
  m.RadioGroupBaseMesg = RadioGroupBaseMesg->ItemIndex();
  m.RadioGroupAutoAdjust = RadioGroupAutoAdjust->ItemIndex();
  m.RadioGroupBeepCond = RadioGroupBeepCond->ItemIndex();
  m.RadioGroupLanOpt = RadioGroupLanOpt->ItemIndex();
  m.CheckBoxLogOut = CheckBoxLogOut->isChecked();
  m.CheckBoxServeLocalClock = CheckBoxServeLocalClock->isChecked();
  m.CheckBoxFreqAdjust = CheckBoxFreqAdjust->isChecked();
  m.SpinPpsDelay = SpinPpsDelay->value();
  m.SpinPpsSpread = SpinPpsSpread->value();
  m.SpinSentenceDelay = SpinSentenceDelay->value();
  m.SpinSentenceSpread = SpinSentenceSpread->value();
  m.CheckBoxLogRequests = CheckBoxLogRequests->isChecked();
  m.ComboBoxLanAccess = ComboBoxLanAccess->currentIndex();
  m.EditNtpAllow = EditNtpAllow->text().toStdString();
  m.CheckBoxAddregistory = CheckBoxAddregistory->isChecked();
  // currentText gives the text typed into the editable list, or the preset that was picked.
  m.ComboBoxServerIpAddr = ComboBoxServerIpAddr->currentText().toStdString();
  m.EditKeyFile = EditKeyFile->text().toStdString();
  m.EditServerKey = EditServerKey->text().toStdString();
}

void TFormSetParm::Refresh() {
  const SettingsDialog& m = model_;
  // setCurrentIndex and SetItemIndex here do not emit activated or idClicked, so Refresh does not
  // trigger the change handlers that call it.
  ComboBoxPort->setCurrentIndex(m.ComboBoxPort);
  ComboBoxReceiver->setCurrentIndex(m.ComboBoxReceiver);
  RadioGroupBaseMesg->SetItemIndex(m.RadioGroupBaseMesg);
  RadioGroupAutoAdjust->SetItemIndex(m.RadioGroupAutoAdjust);
  RadioGroupBeepCond->SetItemIndex(m.RadioGroupBeepCond);
  RadioGroupLanOpt->SetItemIndex(m.RadioGroupLanOpt);
  CheckBoxLogOut->setChecked(m.CheckBoxLogOut);
  CheckBoxServeLocalClock->setChecked(m.CheckBoxServeLocalClock);
  CheckBoxFreqAdjust->setChecked(m.CheckBoxFreqAdjust);
  SpinPpsDelay->setValue(m.SpinPpsDelay);
  SpinPpsSpread->setValue(m.SpinPpsSpread);
  SpinSentenceDelay->setValue(m.SpinSentenceDelay);
  SpinSentenceSpread->setValue(m.SpinSentenceSpread);
  CheckBoxLogRequests->setChecked(m.CheckBoxLogRequests);
  ComboBoxLanAccess->setCurrentIndex(m.ComboBoxLanAccess);
  SetText(EditNtpAllow, m.EditNtpAllow);
  CheckBoxAddregistory->setChecked(m.CheckBoxAddregistory);
  const QString server = QString::fromStdString(m.ComboBoxServerIpAddr);
  // The edit text is rewritten only when it differs, so an unchanged server name is left as the
  // user sees it.
  if (ComboBoxServerIpAddr->currentText() != server) ComboBoxServerIpAddr->setEditText(server);
  SetText(EditMyIpAddr, m.EditMyIpAddr);
  SetText(EditKeyFile, m.EditKeyFile);
  SetText(EditServerKey, m.EditServerKey);
  SetText(EditTimeZone, m.EditTimeZone);
  SetText(EditdSec, m.EditdSec);
  SetText(EditSyncParm, m.EditSyncParm);
  SetText(EditNtpIntv, m.EditNtpIntv);

  // Only these controls take their enabled state from the model; the others are never disabled in
  // this dialog.
  EditdSec->setEnabled(m.EditdSecEnabled);
  CSpinButtondSec->setEnabled(m.CSpinButtondSecEnabled);
  ButtonCommParm->setEnabled(m.ButtonCommParmEnabled);
  RadioGroupBaseMesg->setEnabled(m.RadioGroupBaseMesgEnabled);
  RadioGroupAutoAdjust->setEnabled(m.RadioGroupAutoAdjustEnabled);
  RadioGroupBeepCond->setEnabled(m.RadioGroupBeepCondEnabled);
  ComboBoxReceiver->setEnabled(m.ComboBoxReceiverEnabled);
  const QString status = QString::fromStdString(m.StatusBar);
  // The message is shown again only when it has changed.
  if (StatusBar->currentMessage() != status) StatusBar->showMessage(status);
}

void TFormSetParm::ComboBoxPortChange(int item) {
  // Collect comes first so the model's handler sees the other fields as the user left them.
  // Without it, Refresh would overwrite unsaved edits with the model's older values.
  Collect();
  model_.ComboBoxPortChange(item);
  Refresh();
}

void TFormSetParm::ComboBoxReceiverChange(int item) {
  Collect();
  model_.ComboBoxReceiverChange(item);
  Refresh();
}

void TFormSetParm::ButtonCommParmClick() {
  // Collect runs before model_.ComboBoxPort is read, so the device path belongs to the port
  // selected now, not the one the dialog opened with.
  Collect();
  SerialPort& port = app_.platform.serialPort;
  // The serial dialog starts from the stored serial settings and from a device choice the model
  // derives from the devices the platform lists and the path of the selected port. Its results
  // reach the model only on Accepted, and Refresh runs either way.
  TRs232Setup dialog(app_.settings.serial,
                     model_.DeviceChoice(port.ListDevices(), port.DevicePath(model_.ComboBoxPort, {})),
                     this);
  if (dialog.exec() == QDialog::Accepted) model_.ButtonCommParmDone(dialog.Params(), dialog.Device());
  Refresh();
}

// Defines the plain forwarding slots. Each makes the same Collect, model call and Refresh round
// trip as ComboBoxPortChange, and the slot and the model method share a name.
#define FORWARD_CLICK(handler) \
  void TFormSetParm::handler() { \
    Collect();                     \
    model_.handler();              \
    Refresh();                     \
  }
FORWARD_CLICK(CSpinButtonTimeZoneUpClick)
FORWARD_CLICK(CSpinButtonTimeZoneDownClick)
FORWARD_CLICK(CSpinButtondSecUpClick)
FORWARD_CLICK(CSpinButtondSecDownClick)
FORWARD_CLICK(CSpinButtonSyncParmUpClick)
FORWARD_CLICK(CSpinButtonSyncParmDownClick)
FORWARD_CLICK(CSpinButtonNtpIntvUpClick)
FORWARD_CLICK(CSpinButtonNtpIntvDownClick)
FORWARD_CLICK(RadioGroupAutoAdjustClick)
#undef FORWARD_CLICK

void TFormSetParm::ButtonSetClick() {
  Collect();
  // The model checks and saves the values through the settings store and reports through the
  // message boxes. A true result closes the dialog as Accepted, which the main window takes as the
  // cue to apply Model().
  if (model_.ButtonSetClick(app_.platform.settingsStore, app_.platform.messageBoxes)) {
    accept();
    return;
  }
  Refresh();
  // On failure the fault flags pick the field to focus. When both flags are set, the key field
  // wins because its setFocus runs last.
  if (model_.ServerAddrFault) ComboBoxServerIpAddr->setFocus();
  if (model_.ServerKeyFault) EditServerKey->setFocus();
}

void TFormSetParm::ButtonDelRegistoryClick() {
  Collect();
  // Deleting the stored settings goes through the model with the same store and message boxes, and
  // the dialog stays open.
  model_.ButtonDelRegistoryClick(app_.platform.settingsStore, app_.platform.messageBoxes);
  Refresh();
}
