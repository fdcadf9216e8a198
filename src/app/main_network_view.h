#pragma once
#include <string>
#include <vector>

#include "app/main_view.h"
#include "net/network_session.h"

// What a network connection shows, put into the main window's controls.
class MainNetworkView final : public NetworkView {
 public:
  explicit MainNetworkView(MainView& view) : view_(view) {}
  void ShowPcTime(const std::string& hms) override { view_.EditJst = hms; }
  void ShowPosition(const std::vector<std::string>& fields) override {
    for (size_t i = 0; i < fields.size() && i < kPositionControls.size(); ++i) {
      view_.*kPositionControls[i] = fields[i];
    }
  }

 private:
  MainView& view_;
};
