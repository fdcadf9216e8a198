#pragma once
#include <array>
#include <string>

#include "app/receiver_view.h"

// What the main window shows, named after its controls. The receiver
// presenter fills its part (the receiver's fields); the rest is the connection's.
// The window copies it into its widgets after each event it forwards; the
// enabled states come from App::Controls().
struct MainView : ReceiverView {
  std::string StatusBar;
  std::string LabelJst = "JST";
};

// The controls a position answer fills and a position request is answered
// from, in the answer's field order.
inline constexpr std::array<std::string ReceiverView::*, 8> kPositionControls = {
    &ReceiverView::EditStatus, &ReceiverView::LabelMapDatum, &ReceiverView::EditLong,
    &ReceiverView::EditLat,    &ReceiverView::EditAntena,    &ReceiverView::EditGeoid,
    &ReceiverView::EditNumSat, &ReceiverView::EditNumMsg};
