#pragma once
#include <QDialog>

#include "settings/serial_setup_dialog.h"

class QComboBox;
class QPushButton;

// "Quor - 通信条件の設定": the line settings and the device of the COM port,
// on copies of the running ones; Params() and Device() are the copies after
// "設定".
class TRs232Setup : public QDialog {
  Q_OBJECT
 public:
  explicit TRs232Setup(const SerialParams& running, SerialDeviceChoice devices = {},
                       QWidget* parent = nullptr);
  const SerialParams& Params() const { return model_.Params(); }
  const std::string& Device() const { return model_.Device(); }

 public slots:
  void OKBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const SerialParams& running_;
  SerialDeviceChoice devices_;
  SerialSetupDialog model_;
  QComboBox *BaudRateComboBox, *DataBitsComboBox, *parityComboBox, *StopBitsComboBox,
      *FlowCtrlComboBox, *DeviceComboBox;
  QPushButton *OKBtn, *CancelBtn;
};
