#pragma once
#include <string>

// The main window's controls that show the receiver, named after them; the
// receiver presenter fills them from what the time keeping tells.
struct ReceiverView {
  std::string EditJst, EditUtc, EditPcErr;
  std::string EditdSS;
  std::string LabelPpsCtr;
  std::string EditStatus, EditLong, EditLat, EditAntena, EditGeoid, EditNumSat, EditNumMsg;
  std::string LabelMapDatum;
  bool CSpinButtondSSVisible = true;
};
