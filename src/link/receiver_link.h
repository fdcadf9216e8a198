#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/receiver_kinds.h"
#include "timebase/counter_scale.h"
#include "link/text_burst.h"
#include "link/line_assembly.h"
#include "link/line_pace.h"
#include "link/pps_timing_record.h"
#include "link/pulse_edges.h"
#include "link/sentence_buffer.h"
#include "platform/serial_port.h"

// What an edge did: an armed edge was timed (and its place among the lines
// noted);
// timeTaken when its receiver time was also taken; outsideWindow when its
// interval (from the armed edge before) fell outside the interval window.
struct EdgeOutcome {
  bool armed = false;
  bool timeTaken = false;
  bool outsideWindow = false;
  uint32_t interval = 0;
};

// The link side of one receiver connection: received bytes become complete
// lines in the SentenceBuffer, and armed 1PPS edges are timed against the
// interval window and given their PC and receiver times.
class ReceiverLink {
 public:
  ReceiverLink(ReceiverKind kind, const CounterScale& counter)
      : counter_(counter), assembler_(kind), pulseEdges_(counter) {}

  // One receive pass: the bytes of one read, whose wait for bytes returned
  // at `arrival`. Each record it completes is noted with the arrival of its
  // own first byte: the arrival of the read that byte came in, moved back by
  // one character time (CharacterTime) for each byte from it to the end of
  // that read (the last byte of a read had just come in when its wait
  // returned), but never to before the read ahead of it was taken: its bytes
  // were not there then. With the character time unknown (0), a record's
  // first byte takes its read's arrival as it is.
  void OnBytes(const uint8_t* data, size_t size, const CounterCapture& arrival);
  // The same, arriving now (tests).
  void OnBytes(const uint8_t* data, size_t size);

  // A DSR change. Only the leading edge of a pulse is an edge (see
  // PulseEdges); every change marks that a 1PPS is wired. An armed edge
  // enters the interval statistics and the window; when its time is valid
  // and ready, and its second is not a leap second, RxEdgeTime and
  // PcEdgeTime are taken (the time keeping makes it the served time's
  // reference once it agrees with the sentences). Then its place after
  // the lines received before it is noted (edgeOffsets), and the edge is
  // disarmed.
  EdgeOutcome OnDsrChange(PpsTimingRecord& r, const EdgeCapture& change);

  // The time one character takes at the line's set speed (seconds; 0 =
  // unknown). Set on connect and whenever the line's speed changes; what
  // the reads showed of the old speed's pace is forgotten then.
  void SetCharacterTime(double seconds);
  // The port's driver has no line speed (a USB CDC-ACM receiver, a
  // pseudo-terminal): the set speed tells nothing of how fast bytes come,
  // so only the pace the reads show is used.
  // `driver` names it ("cdc_acm", "pty"); empty: the line has a speed.
  void SetSpeedlessDriver(std::string driver) { speedlessDriver_ = std::move(driver); }
  const std::string& SpeedlessDriver() const { return speedlessDriver_; }
  // The character time in use: the set speed's; the pace the reads show
  // where the line has no speed, or where the bytes plainly come faster
  // than the set speed lets them (under kFasterThanSet of its time).
  double CharacterTime() const;
  static constexpr double kFasterThanSet = 0.5;
  // On a line with a speed, the pace the reads show was taken up in place
  // of the set speed's: told once per connection (and again after a change
  // of speed).
  struct PaceTaken {
    double characterTime = 0;     // the pace in use now (s)
    double setCharacterTime = 0;  // the set speed's (s; 0 unknown)
  };
  std::optional<PaceTaken> TakePaceNews();
  // The 1PPS reaches the PC this long after the receiver's second (a
  // stated delay of the adapter): every DSR change is taken as this much
  // earlier, so edge, served time and clock all rest on the true second.
  void SetPulseDelay(double seconds) { pulseDelay_ = seconds > 0 ? seconds : 0; }
  // The line's speed changed: a line or frame begun at the old speed is
  // garbage and is dropped, so it cannot hold up the records of the new one.
  void RestartAssembly() { assembler_.Reset(); }
  // Time jumped: what was received before it is dropped (lines not yet
  // dispatched, a record under way), and the next DSR change measures no
  // pulse or gap from the one before.
  void ForgetBeforeJump();

  // A read whose first byte came this long after the end of the read
  // before it (a quiet line) starts a burst; where the last burst started
  // tells the 1PPS polarity where the pulse's length cannot (PulseEdges).
  static constexpr double kBurstGapSeconds = 0.03;

  // Complete lines waiting for the dispatcher, and when their records began
  // to arrive: the offset of a record in the text and the arrival of its
  // first byte, for each record whose arrival differs from the one before.
  // Taken and emptied together. A record's first byte is placed in time when
  // it is taken, with the character time known then: the reads after it in
  // its own burst show the pace too. Where the armed edges came among them:
  // the offset in the text of the first record after each (the text's
  // length when none followed yet).
  SentenceBuffer sentenceBuffer;
  std::vector<TextBurst> TextBursts() const;
  std::vector<TextBurst> TakeTextBursts() {
    std::vector<TextBurst> bursts = TextBursts();
    placedBursts_.clear();
    return bursts;
  }
  std::vector<size_t> edgeOffsets;
  bool TextPending() const { return !sentenceBuffer.Empty() || !edgeOffsets.empty(); }
  void ClearText() {
    sentenceBuffer.Clear();
    placedBursts_.clear();
    edgeOffsets.clear();
  }
  // Receiver and PC time of the last taken edge (NTP seconds).
  double RxEdgeTime = 0;
  double PcEdgeTime = 0;
  // The PC time of the last taken edge at the clock's full resolution (0:
  // the capture had only the milliseconds).
  double PcEdgeFine = 0;
  // The port has no modem lines; told once per connection.
  bool NoModemLinesReported = false;

 private:
  const CounterScale& counter_;
  double characterTime_ = 0;  // the set speed's
  std::string speedlessDriver_;
  LinePace pace_;
  bool paceTold_ = false;
  std::optional<PaceTaken> paceNews_;
  double pulseDelay_ = 0;
  LineAssembler assembler_;
  // `capture` moved back by `seconds`: the counter, the PC clock and the
  // local time (that one by whole milliseconds) alike.
  CounterCapture MovedBack(const CounterCapture& capture, double seconds) const;
  // The pace the reads show has just been found to differ from the set
  // speed's, or the line has no speed: noted for TakePaceNews, once.
  void NotePace();

  // A byte as its read placed it: the read's arrival, the bytes from it to
  // the end of that read, and how long before that read the one ahead of
  // it was taken (the farthest it may be moved back; 0: not known).
  struct PlacedByte {
    CounterCapture read;
    uint64_t bytesAfter = 0;
    double sinceReadAhead = 0;
    bool operator==(const PlacedByte& o) const {
      return read.counter == o.read.counter && read.pcNtp == o.read.pcNtp && bytesAfter == o.bytesAfter;
    }
  };
  CounterCapture Placed(const PlacedByte& byte) const;
  struct PlacedBurst {
    size_t offset;
    PlacedByte start;
    PlacedByte burst;
  };
  std::vector<PlacedBurst> placedBursts_;

  // The record still under way at the end of the last pass: where in the
  // stream it began, and that byte.
  std::optional<uint64_t> pendingStart_;
  PlacedByte pendingByte_;
  bool arrived_ = false;
  CounterCapture lastArrival_;
  // The first byte of the current burst: placed with the character time of
  // the moment (for the burst gap and the 1PPS polarity), and to be placed
  // when taken.
  CounterCapture burstStart_;
  PlacedByte burstByte_;
  PulseEdges pulseEdges_;
};
