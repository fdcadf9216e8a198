/*
 * Shows a fixed-size dialog of six lists and two buttons for the serial line settings, with the
 * selection logic kept in a SerialSetupDialog model. Five lists take their items from the model's
 * static arrays. The device list is refilled on every show from the model, whose FormShow also
 * returns the index to select in each list. "設定" passes the six current indices to the model and
 * accepts, while "取消" only rejects and leaves the model as it was.
 */
#include "ui/trs232setup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialog_parts.h"

namespace {

// The object name lets tests and Qt lookups find the box, and an empty array gives an empty box.
template <size_t N>
QComboBox* MakeList(QWidget* parent, const char* name, const std::array<const char*, N>& items) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  for (const char* item : items) c->addItem(QString::fromUtf8(item));
  return c;
}

}  // namespace

TRs232Setup::TRs232Setup(const SerialParams& running, SerialDeviceChoice devices, QWidget* parent)
    : QDialog(parent), running_(running), devices_(std::move(devices)) {
  setObjectName("TRs232Setup");
  setWindowTitle(QString::fromUtf8("Quor - 通信条件の設定"));

  auto* group = new QGroupBox(QString::fromUtf8(" COMMポート設定 "), this);
  group->setObjectName("GroupBox1");
  BaudRateComboBox = MakeList(group, "BaudRateComboBox", SerialSetupDialog::kBaudRateItems);
  DataBitsComboBox = MakeList(group, "DataBitsComboBox", SerialSetupDialog::kDataBitsItems);
  parityComboBox = MakeList(group, "parityComboBox", SerialSetupDialog::kParityItems);
  StopBitsComboBox = MakeList(group, "StopBitsComboBox", SerialSetupDialog::kStopBitsItems);
  FlowCtrlComboBox = MakeList(group, "FlowCtrlComboBox", SerialSetupDialog::kFlowCtrlItems);
  // Filled when shown: the devices present then.
  DeviceComboBox = MakeList(group, "DeviceComboBox", std::array<const char*, 0>{});
  // Stable names can be long: the box keeps a moderate width and its list
  // opens wide enough for them.
  DeviceComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  DeviceComboBox->setMinimumContentsLength(28);
  auto* grid = new QGridLayout(group);
  // The order of this array sets the grid rows, so the device list comes first and labels stay
  // beside their boxes.
  const std::pair<const char*, QComboBox*> rows[] = {
      {"ﾃﾞﾊﾞｲｽ", DeviceComboBox},
      {"通信速度", BaudRateComboBox}, {"ﾃﾞｰﾀ･ﾋﾞｯﾄ長", DataBitsComboBox},
      {"パリティ", parityComboBox},   {"ｽﾄｯﾌﾟ･ﾋﾞｯﾄ", StopBitsComboBox},
      {"ﾌﾛｰ制御 ", FlowCtrlComboBox}};
  int row = 0;
  for (const auto& [label, box] : rows) {
    grid->addWidget(MakeLabel(group, label), row, 0);
    grid->addWidget(box, row++, 1);
  }

  OKBtn = DialogButton(this, "OKBtn", "設定");
  OKBtn->setDefault(true);
  CancelBtn = DialogButton(this, "CancelBtn", "取消");
  // With autoDefault off, Enter still reaches OKBtn when the focus is on Cancel.
  CancelBtn->setAutoDefault(false);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();

  auto* root = new QHBoxLayout(this);
  root->addWidget(group);
  root->addLayout(buttons);
  // The dialog takes its layout's size hint and cannot be resized by the user.
  root->setSizeConstraint(QLayout::SetFixedSize);

  connect(OKBtn, &QPushButton::clicked, this, &TRs232Setup::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TRs232Setup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow must run before its DeviceComboBoxItems is read below.
  const SerialSetupDialog::Items items = model_.FormShow(running_, devices_);
  DeviceComboBox->clear();
  for (const std::string& item : model_.DeviceComboBoxItems) {
    DeviceComboBox->addItem(QString::fromStdString(item));
  }
  DeviceComboBox->setCurrentIndex(items.DeviceComboBox);
  // The popup list is widened to its widest item plus 24 px, because the box itself stays at 28
  // characters.
  DeviceComboBox->view()->setMinimumWidth(DeviceComboBox->view()->sizeHintForColumn(0) + 24);
  BaudRateComboBox->setCurrentIndex(items.BaudRateComboBox);
  DataBitsComboBox->setCurrentIndex(items.DataBitsComboBox);
  parityComboBox->setCurrentIndex(items.parityComboBox);
  StopBitsComboBox->setCurrentIndex(items.StopBitsComboBox);
  FlowCtrlComboBox->setCurrentIndex(items.FlowCtrlComboBox);
}

void TRs232Setup::OKBtnClick() {
  // The aggregate's order is baud, data bits, parity, stop bits, flow, then device, and it must
  // match the fields of the model's struct.
  model_.OKBtnClick({BaudRateComboBox->currentIndex(), DataBitsComboBox->currentIndex(),
                     parityComboBox->currentIndex(), StopBitsComboBox->currentIndex(),
                     FlowCtrlComboBox->currentIndex(), DeviceComboBox->currentIndex()});
  // Accepts only after the model has stored the choices, so Params() and Device() hold them once
  // exec() returns.
  accept();
}
