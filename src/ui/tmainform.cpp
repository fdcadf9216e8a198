/*
 * Builds the main window's time, position and operation panels and mirrors the application's state
 * into them. Refresh copies the texts of app_.view and the enabled states of app_.Controls() into
 * the widgets and skips texts that have not changed. Each button handler calls a free function on
 * the App and then refreshes. The settings, command, test and log dialogs open modally, while the
 * error graph stays open as a window that Refresh updates while it is visible. The run follows a
 * fixed order: PrepareToRun in the constructor, StartRunning on show, StopRunning once on close,
 * and ReleaseAtExit in the destructor.
 */
#include "ui/tmainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "app/app.h"
#include "app/connection.h"
#include "app/receiver_commands.h"
#include "app/settings_apply.h"
#include "app/startup.h"
#include "app/time_report.h"
#include "app/test_dialog_handlers.h"
#include "ui/dialog_parts.h"
#include "ui/product.h"
#include "ui/spin_button.h"
#include "ui/tformccacomm.h"
#include "ui/tformerrgraph.h"
#include "ui/tformetccomm.h"
#include "ui/tformgt77comm.h"
#include "ui/tformlog.h"
#include "ui/tformsendcomm.h"
#include "ui/tformsetparm.h"

namespace {

// The widest texts the fields show: times, the PC error in 10 ms units (a
// day is +8640000), coordinates as the position is shown, heights in metres.
constexpr char kWidestTime[] = "88:88:88";
// Every digit is written as 8, and MakeEdit measures these strings in the field's own font, so a
// field is as wide as its widest sample.
constexpr char kWidestCoordinate[] = "888ﾟ88'88.8\"W";

// The style's frame around a line edit's text.
QStyleOptionFrame FrameOption(const QLineEdit* e) {
  // Mirrors the frame a read-only line edit draws, so that sizeFromContents adds the same frame
  // width the field will paint.
  QStyleOptionFrame opt;
  opt.initFrom(e);
  opt.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e);
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
  return opt;
}

// A read-only field just wide enough for the widest of `widest` in its font:
// the text, the caret's pixel, the font's overhangs and the line edit's own
// margin of 2 pixels a side, inside the style's frame.
QLineEdit* MakeEdit(QWidget* parent, const char* name, std::initializer_list<const char*> widest) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  // Polished first, so the font and style measured are the ones the field will have once shown.
  e->ensurePolished();
  const QFontMetrics fm(e->font());
  int text = 0;
  for (const char* t : widest) text = std::max(text, fm.horizontalAdvance(QString::fromUtf8(t)));
  const QMargins margins = e->textMargins();
  // For example, with a widest text of 56 pixels, no negative bearings and no text margins, text
  // becomes 56 + 1 + 0 + 0 + 4 = 61, and the style then adds its frame to that.
  text += 1 + std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing()) + 2 * 2 +
          margins.left() + margins.right();
  const QStyleOptionFrame opt = FrameOption(e);
  const QSize size =
      e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text, fm.height()), e);
  // A fixed width, so the field neither grows with the window nor cuts off the widest text.
  e->setFixedWidth(size.width());
  return e;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(name);
  // No button made here becomes default through focus, so Enter goes to ButtonConnect, the one
  // button set as default.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// formLog_ is created before the first Refresh, because Refresh calls formLog_->isVisible()
// without a null check.
TMainForm::TMainForm(App& app, QWidget* parent) : QDialog(parent), app_(app) {
  setObjectName("TMainForm");
  setWindowTitle(QString::fromUtf8(kMainCaption));
  BuildControls();
  formLog_ = new TFormLog(app_.log, this);
  PrepareToRun(app_);
  Refresh();
}

TMainForm::~TMainForm() {
  // The tick never outlives the window.
  ReleaseAtExit(app_);
}

void TMainForm::BuildControls() {
  auto* root = new QVBoxLayout(this);

  auto* timeBox = new QGroupBox(QString::fromUtf8("時刻情報"), this);
  auto* tg = new QGridLayout(timeBox);
  LabelJst = MakeLabel(timeBox, "JST", "LabelJst");
  EditJst = MakeEdit(timeBox, "EditJst", {kWidestTime});
  EditUtc = MakeEdit(timeBox, "EditUtc", {kWidestTime});
  EditPcErr = MakeEdit(timeBox, "EditPcErr", {"+8888888", "-8888888"});
  ButtonSyncPC = MakeButton(timeBox, "ButtonSyncPC", "同期");
  EditdSS = MakeEdit(timeBox, "EditdSS", {"+100", "-100"});
  const SpinButton spin = MakeSpinButton(timeBox, "CSpinButtondSS");
  CSpinButtondSS = spin.widget;
  LabelPpsCtr = MakeLabel(timeBox, "", "LabelPpsCtr");
  tg->addWidget(LabelJst, 0, 0);
  tg->addWidget(EditJst, 0, 1);
  tg->addWidget(MakeLabel(timeBox, "UTC"), 1, 0);
  tg->addWidget(EditUtc, 1, 1);
  tg->addWidget(MakeLabel(timeBox, "PC誤差"), 2, 0);
  tg->addWidget(EditPcErr, 2, 1);
  tg->addWidget(MakeLabel(timeBox, "(10ﾐﾘ秒)"), 2, 2);
  // The sync button spans rows 0 and 1 in column 2, beside the JST and UTC fields.
  tg->addWidget(ButtonSyncPC, 0, 2, 2, 1);
  tg->addWidget(MakeLabel(timeBox, "通信遅延"), 3, 0);
  tg->addWidget(EditdSS, 3, 1);
  auto* spinRow = new QHBoxLayout;
  spinRow->addWidget(CSpinButtondSS);
  spinRow->addWidget(LabelPpsCtr);
  spinRow->addStretch();
  tg->addLayout(spinRow, 3, 2);

  auto* posBox = new QGroupBox(QString::fromUtf8("位置情報"), this);
  auto* pg = new QGridLayout(posBox);
  EditStatus = MakeEdit(posBox, "EditStatus", {"8888"});
  EditLong = MakeEdit(posBox, "EditLong", {kWidestCoordinate});
  EditLat = MakeEdit(posBox, "EditLat", {kWidestCoordinate});
  EditAntena = MakeEdit(posBox, "EditAntena", {"-8888.8M", "88888.8M"});
  EditGeoid = MakeEdit(posBox, "EditGeoid", {"-888.8M"});
  EditNumSat = MakeEdit(posBox, "EditNumSat", {"8888"});
  EditNumMsg = MakeEdit(posBox, "EditNumMsg", {"8888"});
  LabelMapDatum = MakeLabel(posBox, "", "LabelMapDatum");
  ButtonServerInfo = MakeButton(posBox, "ButtonServerInfo", "ﾓﾆﾀｰ");
  // Starts disabled; Refresh then sets it from ButtonServerInfoEnabled.
  ButtonServerInfo->setEnabled(false);
  pg->addWidget(MakeLabel(posBox, "状態"), 0, 0);
  pg->addWidget(EditStatus, 0, 1);
  pg->addWidget(MakeLabel(posBox, "衛星数"), 0, 2);
  pg->addWidget(EditNumSat, 0, 3);
  pg->addWidget(MakeLabel(posBox, "経度"), 1, 0);
  pg->addWidget(EditLong, 1, 1);
  pg->addWidget(MakeLabel(posBox, "ﾒｯｾｰｼﾞ数"), 1, 2);
  pg->addWidget(EditNumMsg, 1, 3);
  pg->addWidget(MakeLabel(posBox, "緯度"), 2, 0);
  pg->addWidget(EditLat, 2, 1);
  pg->addWidget(MakeLabel(posBox, "ｱﾝﾃﾅ高"), 3, 0);
  pg->addWidget(EditAntena, 3, 1);
  pg->addWidget(MakeLabel(posBox, "ｼﾞｵｲﾄﾞ高"), 3, 2);
  pg->addWidget(EditGeoid, 3, 3);
  pg->addWidget(LabelMapDatum, 4, 0, 1, 3);
  pg->addWidget(ButtonServerInfo, 4, 3);

  auto* opBox = new QGroupBox(QString::fromUtf8("操作パネル"), this);
  auto* og = new QHBoxLayout(opBox);
  ButtonTestDlg = MakeButton(opBox, "ButtonTestDlg", "ﾃｽﾄ...");
  ButtonSendComm = MakeButton(opBox, "ButtonSendComm", "ｺﾏﾝﾄﾞ...");
  ButtonParmSet = MakeButton(opBox, "ButtonParmSet", "設定...");
  ButtonToTaskTray = MakeButton(opBox, "ButtonToTaskTray", "ﾀｽｸﾄﾚｲへ");
  ButtonDispLog = MakeButton(opBox, "ButtonDispLog", "ﾛｸﾞを表示...");
  ButtonErrGraph = MakeButton(opBox, "ButtonErrGraph", "誤差ｸﾞﾗﾌ...");
  for (auto* b : {ButtonTestDlg, ButtonSendComm, ButtonParmSet, ButtonToTaskTray, ButtonDispLog,
                  ButtonErrGraph}) {
    og->addWidget(b);
  }

  ButtonConnect = MakeButton(this, "ButtonConnect", "接続(&G)");
  ButtonConnect->setDefault(true);
  ButtonEnd = MakeButton(this, "ButtonEnd", "終了(&Q)");
  ButtonReportTime = MakeButton(this, "ButtonReportTime", "報時(&R)");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonConnect);
  buttons->addWidget(ButtonReportTime);
  buttons->addStretch();
  buttons->addWidget(ButtonEnd);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);

  auto* top = new QHBoxLayout;
  top->addWidget(timeBox);
  top->addWidget(posBox);
  root->addLayout(top);
  root->addWidget(opBox);
  root->addLayout(buttons);
  root->addWidget(StatusBar);
  // layout() is the root layout created above with this as its parent.
  layout()->setSizeConstraint(QLayout::SetFixedSize);  // fixed dialog border

  connect(ButtonConnect, &QPushButton::clicked, this, &TMainForm::ButtonConnectClick);
  connect(ButtonSyncPC, &QPushButton::clicked, this, &TMainForm::ButtonSyncPCClick);
  connect(ButtonServerInfo, &QPushButton::clicked, this, &TMainForm::ButtonServerInfoClick);
  connect(ButtonReportTime, &QPushButton::clicked, this, &TMainForm::ButtonReportTimeClick);
  connect(ButtonToTaskTray, &QPushButton::clicked, this, &TMainForm::ButtonToTaskTrayClick);
  connect(ButtonDispLog, &QPushButton::clicked, this, &TMainForm::ButtonDispLogClick);
  connect(ButtonErrGraph, &QPushButton::clicked, this, &TMainForm::ButtonErrGraphClick);
  connect(ButtonEnd, &QPushButton::clicked, this, &TMainForm::ButtonEndClick);
  connect(spin.up, &QToolButton::clicked, this, &TMainForm::CSpinButtondSSUpClick);
  connect(spin.down, &QToolButton::clicked, this, &TMainForm::CSpinButtondSSDownClick);
  connect(ButtonSendComm, &QPushButton::clicked, this, &TMainForm::ButtonSendCommClick);
  connect(ButtonParmSet, &QPushButton::clicked, this, &TMainForm::ButtonParmSetClick);
  connect(ButtonTestDlg, &QPushButton::clicked, this, &TMainForm::ButtonTestDlgClick);
}

template <class Widget>
void TMainForm::ShowText(Widget* widget, const std::string& text) {
  // Keeps the last string given for each widget in shownTexts_. A repeat returns before any
  // QString is built, so a refresh that changes nothing costs one map lookup per field. A new
  // string is stored first and set only if the widget's text differs, which works for labels, line
  // edits and buttons alike.
  const auto shown = shownTexts_.find(widget);
  if (shown != shownTexts_.end() && shown->second == text) return;
  shownTexts_[widget] = text;
  const QString t = QString::fromStdString(text);
  if (widget->text() != t) widget->setText(t);
}

void TMainForm::Refresh() {
  // Records the tick count, so RefreshSoon can skip a refresh already done during the current
  // tick.
  refreshedAtTick_ = app_.tick.Count;
  const MainView& v = app_.view;
  if (StatusBar->currentMessage() != QString::fromStdString(v.StatusBar)) {
    StatusBar->showMessage(QString::fromStdString(v.StatusBar));
  }
  ShowText(LabelJst, v.LabelJst);
  ShowText(EditJst, v.EditJst);
  ShowText(EditUtc, v.EditUtc);
  ShowText(EditPcErr, v.EditPcErr);
  ShowText(EditdSS, v.EditdSS);
  ShowText(LabelPpsCtr, v.LabelPpsCtr);
  ShowText(EditStatus, v.EditStatus);
  ShowText(EditLong, v.EditLong);
  ShowText(EditLat, v.EditLat);
  ShowText(EditAntena, v.EditAntena);
  ShowText(EditGeoid, v.EditGeoid);
  ShowText(EditNumSat, v.EditNumSat);
  ShowText(EditNumMsg, v.EditNumMsg);
  ShowText(LabelMapDatum, v.LabelMapDatum);
  // Controls() is copied once, so every enabled state below comes from the same snapshot.
  const MainControls c = app_.Controls();
  ShowText(ButtonConnect, c.ButtonConnectCaption);
  ButtonSyncPC->setEnabled(c.ButtonSyncPCEnabled);
  ButtonSendComm->setEnabled(c.ButtonSendCommEnabled);
  ButtonTestDlg->setEnabled(c.ButtonTestDlgEnabled);
  ButtonParmSet->setEnabled(c.ButtonParmSetEnabled);
  ButtonToTaskTray->setEnabled(c.ButtonToTaskTrayEnabled);
  ButtonServerInfo->setEnabled(c.ButtonServerInfoEnabled);
  CSpinButtondSS->setVisible(v.CSpinButtondSSVisible);
  CSpinButtondSS->setEnabled(c.CSpinButtondSSEnabled);
  // The log and the error graph are refreshed only while shown. formErrGraph_ stays null until the
  // graph is first opened, and formEtcComm_ is set only while the test dialog's exec() runs.
  if (formLog_->isVisible()) formLog_->Refresh();
  if (formErrGraph_ && formErrGraph_->isVisible()) formErrGraph_->Refresh();
  if (formEtcComm_) formEtcComm_->Refresh();
}

void TMainForm::RefreshSoon() {
  // Refreshes at once when the tick timer is 0, or when the tick count has moved past the one
  // recorded at the last Refresh. For example, if the last Refresh recorded 12 and the count is
  // still 12 with the timer running, the call does nothing.
  if (app_.tick.Timer == 0 || app_.tick.Count != refreshedAtTick_) Refresh();
}

void TMainForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs on every show, including when the window returns from the tray.
  StartRunning(app_);
  Refresh();
}

void TMainForm::ButtonConnectClick() {
  if (app_.Connected()) {
    Disconnect(app_);
  } else {
    Connect(app_);
  }
  Refresh();
}

void TMainForm::ButtonSyncPCClick() {
  SyncNow(app_);
  Refresh();
}

void TMainForm::ButtonServerInfoClick() {
  AskServerPosition(app_);
  Refresh();
}

void TMainForm::ButtonReportTimeClick() {
  ReportTime(app_);
  Refresh();
}

void TMainForm::ButtonToTaskTrayClick() {
  // The free function decides whether hiding is allowed; false leaves the window as it is. The ::
  // prefix calls that function and not this member of the same name.
  if (!::ButtonToTaskTrayClick(app_)) return;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    // Without a tray, hiding would leave no way back.
    showMinimized();
    return;
  }
  // The icon is made once and kept; a later trip to the tray only shows it again.
  if (!trayIcon_) {
    // The application's icon; a plain clock face where it has none.
    QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull()) {
      QPixmap pixmap(32, 32);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(QColor(0, 90, 160));
      painter.drawEllipse(2, 2, 28, 28);
      painter.setPen(QPen(Qt::white, 3));
      painter.drawLine(16, 16, 16, 6);
      painter.drawLine(16, 16, 24, 16);
      icon = QIcon(pixmap);
    }
    trayIcon_ = new QSystemTrayIcon(icon, this);
    trayIcon_->setObjectName("TrayIcon");
    trayIcon_->setToolTip(QString::fromUtf8(kApplicationTitle));
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              // Only a double-click brings the window back.
              if (reason == QSystemTrayIcon::DoubleClick) RestoreFromTray();
            });
  }
  trayIcon_->show();
  hide();
}

void TMainForm::RestoreFromTray() {
  // The icon is hidden while the window is up. showNormal also undoes a minimized state, and
  // activateWindow gives the window focus.
  trayIcon_->hide();
  showNormal();
  activateWindow();
}

void TMainForm::ButtonDispLogClick() {
  // Refreshed before exec, so the modal log opens with current content.
  formLog_->Refresh();
  formLog_->exec();
}

// The error graph stays open beside the main window, which goes on working
// and refreshes it.
void TMainForm::ButtonErrGraphClick() {
  // Created once with this as its parent, so it lives as long as the main window. show, raise and
  // activateWindow bring an already open graph to the front.
  if (!formErrGraph_) formErrGraph_ = new TFormErrGraph(app_.errorHistory, this);
  formErrGraph_->show();
  formErrGraph_->raise();
  formErrGraph_->activateWindow();
}

// close() leads to closeEvent, which stops the run and quits the application.
void TMainForm::ButtonEndClick() { close(); }

// Escape in a QDialog calls reject, which would only hide the window; sending it to ButtonEndClick
// ends the program instead.
void TMainForm::reject() { ButtonEndClick(); }

void TMainForm::EndBySignal() {
  if (endingBySignal_) return;  // a later signal while the first is handled
  endingBySignal_ = true;
  EndWhenNoDialog(0);
}

// Each round cancels the innermost dialog and looks again a little later,
// once its exec() may have returned. A dialog that stays is given up on after
// a second: leaving the main loop then ends its exec() as well.
void TMainForm::EndWhenNoDialog(int round) {
  constexpr int kRoundMs = 10, kMaxRounds = 100;
  QWidget* modal = QApplication::activeModalWidget();
  // A loopLevel above 1 means an exec() is still running even when no modal widget is active, as
  // with a dialog already rejected whose exec() has not yet returned. A modal widget that is not a
  // QDialog is not rejected, only waited on. With 10 ms rounds and at most 100 rounds, the wait
  // ends after about a second.
  if ((modal || QThread::currentThread()->loopLevel() > 1) && round < kMaxRounds) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    // The timer has this as its context, so the next round is dropped if the window is destroyed
    // first.
    QTimer::singleShot(kRoundMs, this, [this, round] { EndWhenNoDialog(round + 1); });
    return;
  }
  if (app_.Connected()) ButtonConnectClick();  // "接続終了", the port is released
  ButtonEndClick();                               // "Quor運用終了", the log file is closed
}

// Each arrow calls the free handler of the same name through the :: prefix, which reaches the
// App's handler and not this member, which would only call itself.
void TMainForm::CSpinButtondSSUpClick() {
  ::CSpinButtondSSUpClick(app_);
  Refresh();
}

void TMainForm::CSpinButtondSSDownClick() {
  ::CSpinButtondSSDownClick(app_);
  Refresh();
}

// Opens the command dialog of the receiver kind; its command is sent after
// the dialog has closed with "送信". A kind without commands opens none.
void TMainForm::ButtonSendCommClick() {
  // Without a receiver the click does nothing, not even a Refresh.
  if (!app_.Receiver()) return;
  const ReceiverConfig& cfg = app_.Receiver()->cfg;
  const int baseMesg = app_.settings.BaseMesg;
  // The dialog class follows from the receiver kind's command set, and each dialog lives on the
  // stack only for its exec().
  switch (TraitsOf(app_.settings.Receiver).commands) {
    case CommandSet::kJupiter: {
      TFormSendComm form(cfg, baseMesg, this);
      if (form.exec() == QDialog::Accepted) RunJupiterCommand(app_, form.Choice());
      break;
    }
    case CommandSet::kGt77: {
      TFormGT77Comm form(cfg, baseMesg, this);
      if (form.exec() == QDialog::Accepted) RunGt77Command(app_, form.Choice());
      break;
    }
    case CommandSet::kCca370h: {
      TFormCcaComm form(this);
      if (form.exec() == QDialog::Accepted) RunCcaCommand(app_, form.Choice());
      break;
    }
    case CommandSet::kNone:
      break;
  }
  Refresh();
}

// The settings dialog; its values are applied only when it closes with "設定".
void TMainForm::ButtonParmSetClick() {
  // A new form is made each time, so its model starts from the current settings. Model() is read
  // before the form is destroyed at the end of this scope.
  TFormSetParm form(app_, this);
  if (form.exec() == QDialog::Accepted) ButtonParmSetApply(app_, form.Model());
  Refresh();
}

// Shows the test dialog modally; the tick goes on and refreshes it.
void TMainForm::ButtonTestDlgClick() {
  // Nothing opens when there is no test dialog model or when TestDialogOpening refuses.
  if (!app_.TestDialog() || !etccomm::TestDialogOpening(*app_.TestDialog())) return;
  TFormEtcComm form(app_, this);
  // formEtcComm_ points at this stack dialog only while exec() runs and is cleared before the
  // dialog is destroyed, so Refresh never touches a destroyed form.
  formEtcComm_ = &form;
  form.exec();
  formEtcComm_ = nullptr;
  // The model is fetched again and checked before TestDialogClosed is called.
  if (TestDialogModel* m = app_.TestDialog()) etccomm::TestDialogClosed(*m);
  Refresh();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // closed_ makes StopRunning run only once, even if closeEvent arrives again.
  if (!closed_) {
    closed_ = true;
    StopRunning(app_);  // the tick stops, "Quor運用終了", the log file is closed
  }
  event->accept();
  // The event is accepted and the application quits on every close, so closing the window always
  // ends the program.
  QApplication::quit();
}
