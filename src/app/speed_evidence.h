#pragma once
#include <optional>
#include <string_view>

// Whether the records received at one line speed show that the speed is
// right. Bytes read at a wrong speed are garbage, and garbage read from a
// slower line is regular (runs of 00 and FF), so only records it
// practically never forms count:
// - a text sentence ("$" + a name of 3 to 10 capitals or digits) whose
//   NMEA checksum is good;
// - two text sentences without a checksum, each printable throughout up to
//   its CR LF (some receivers send none, and the program reads them);
// - two time marks ("#1108,v,hh:mm:ss,", from Jupiter or CCA-370H frames)
//   one second apart. A CCA-370H frame has no checksum, and regular garbage
//   passes a Jupiter frame's checksums now and then, every second alike;
//   a time that goes on by a second it does not make. Other frame lines
//   count for nothing.
class SpeedEvidence {
 public:
  // Complete records as the link appended them (see SentenceBuffer): true
  // once they, with those taken before, show the speed is right.
  bool Take(std::string_view text);
  // A record came that another has yet to confirm.
  bool Pending() const { return lastMark_.has_value() || plainSentences_ > 0; }
  void Reset() {
    lastMark_.reset();
    plainSentences_ = 0;
  }

 private:
  bool TakeRecord(std::string_view record);
  std::optional<int> lastMark_;  // its second of the day
  int plainSentences_ = 0;
};
