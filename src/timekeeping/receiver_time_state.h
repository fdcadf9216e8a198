#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/tick_wait.h"
#include "link/pps_timing_record.h"
#include "platform/serial_port.h"
#include "timekeeping/interval_run.h"
#include "timekeeping/label_cycles.h"
#include "timekeeping/pulse_lock.h"
#include "timekeeping/receiver_state.h"
#include "timekeeping/second_convention.h"
#include "timekeeping/taken_edge.h"

struct Settings;

// The second's timing counters of a receiver connection, in 100 ms ticks.
struct SecondTiming {
  // No usable data yet since connecting (or since the reception restarted):
  // "受信できません!!" is told each time the wait runs out, and it starts again.
  static constexpr int kWaitForDataTicks = 100;
  TickWait DataWait{kWaitForDataTicks, true};
  bool FixStartPending = false; // the first second after usable data began
  bool FixStarted = false;      // that second came: the receiver's time may be asked for
  int StartCheckCount = 0;
  bool SecondPending = false;   // a time sentence came; its second is not processed yet
  int PendingSecondTicks = 0;
  int DelayTicks = 3;           // ticks from the time sentence to the second without 1PPS
  // How long after the first arrival of its time sentence's cycle the last
  // armed edge came (s; see NoteSecondEdge).
  double EdgeAfterSentence = 0;
  // The 1PPS edges end the seconds while it is seen, unless it was refused
  // for drifting from the sentences; the sentences end them then. Changed
  // only where an edge falls among the lines, so no second ends twice.
  bool EdgesEndSeconds = true;
  int SentenceCount = 0;
  unsigned SecondStarts = 0;    // time sentences that started a second
  // The first arrival of the burst that carried the time sentence: without
  // 1PPS it marks the second.
  CounterCapture SecondArrival;
  // The time of day (corrected) of the second the last time sentence
  // started, while it had one: a repeat of it starts nothing.
  bool SecondStarted = false;
  int StartedTimeOfDay = 0;
  // The kind of fix sentence (SentenceReport::Kind) that started the last
  // second: without a time, only that kind starts one.
  int StarterKind = 0;
  // Reception that stops: ticks since the last processed second and since the
  // last DSR change, whether the stop has been told, and whether the 1PPS
  // was lost after it had been seen.
  int TicksSinceSecond = 0;
  int TicksSinceEdge = 0;
  bool StallReported = false;
  bool PpsLost = false;
};

// The received text as it is walked record by record.
struct TextIntake {
  // The first byte's arrival of the record being dispatched, and the count
  // of received text bytes before it.
  CounterCapture LineArrival;
  uint64_t LinePosition = 0;
  // The first byte of the burst it came in (TextBurst::burst).
  CounterCapture LineBurst;
  uint64_t ReceivedTextBytes = 0;
  // Sentences dropped for a wrong checksum.
  uint64_t ChecksumErrors = 0;
};

// How the receiver's time labels are read: which of them make the seconds,
// and the second correction learned of them.
struct LabelReading {
  LabelCycles cycles;
  // The second correction learned of the receiver's labels against a
  // trusted clock (used while the setting is not the user's own).
  std::optional<int> LearnedSecondCorrection;
  SecondConvention convention;
  // Told once a connection: the second correction the user set does not fit
  // a trusted clock; the system keeps the clock synchronised.
  bool SecondCorrectionTold = false;
  int SecondCorrectionFits = 0;  // the one that fits, once told
  bool SystemSyncTold = false;
  // The receiver is not of the kind set (a newer one read as a Jupiter):
  // its time is checked but never stepped on. Told once a connection.
  bool NewerReceiverTold = false;
  // Told once a connection: a date moved on by a week-number rollover; a
  // date that cannot be true (again after a true one came).
  bool RolloverTold = false;
  bool DateRefusedTold = false;
};

// What the 1PPS edges showed of themselves.
struct PulseChecks {
  // The last edge whose time was taken disagreed with the sentences (its
  // delay after them is not the kind's): the sentences measure instead.
  // Told once a connection.
  bool PpsDisagrees = false;
  bool PpsDisagreementTold = false;
  // The edges stray by milliseconds (told once a connection).
  bool PpsStrayTold = false;
  // The port is a USB adapter that may pass the 1PPS this late, and the
  // user stated nothing of it: counted in the edge's bound, told once.
  std::optional<PulseLatency> UnseenPulseLatency;
  bool PpsLatencyTold = false;
  // How far an edge may be off, as the last full set of recent intervals
  // showed it (s): kept while the statistics start anew.
  double EdgeBoundSeen = 0;
  // Armed edges in a row whose interval fell outside the window (each ends
  // what the last taken edge serves), and their intervals, to re-centre the
  // window on a steady new one. A 1PPS refused for kEdgesOutsideForSentences
  // in a row leaves the measuring to the sentences until it is taken again;
  // a few refused around a glitch do not (the loop would restart on them).
  static constexpr int kEdgesOutsideForSentences = 16;
  int EdgesOutsideWindow = 0;
  IntervalRun OutsideRun;
  bool PpsRefused() const { return EdgesOutsideWindow >= kEdgesOutsideForSentences; }
  // Whether the pulse stays locked to the sentences over minutes; one that
  // drifts from them is refused until it is back.
  PulseLock Lock;
  // The sentences measure the PC clock instead of the edges.
  bool SentencesMeasure() const { return PpsDisagrees || PpsRefused() || Lock.Refused(); }
};

// The time keeping of one receiver connection: what the parsers collected,
// the second's timing, the fix state and what the edges showed. The
// connection holds it from connect to disconnect, so a new connection starts
// from a clean state.
struct ReceiverTimeState {
  // Starts with the settings as they are on connect.
  explicit ReceiverTimeState(const Settings& settings);

  PpsTimingRecord pps;
  ReceiverState rx;
  PositionStats position;
  SecondTiming timing;
  TextIntake text;
  LabelReading labels;
  PulseChecks pulses;
  TakenEdge takenEdge;
  // The delay from the time sentence to the 1PPS edge, in ticks, as last
  // learned (nullopt: not yet).
  std::optional<int> LearnedDelayTicks;

  // Whether the receiver's time may be served to the LAN: reception is
  // normal (a time-synchronised fix, sentences in step, not stopped) and
  // its date can be true.
  bool TimeUsable() const { return pps.ReceptionOk() && !pps.DateRefused; }
  // Whether the last taken edge serves the time (TakenEdge::Fresh).
  bool TakenEdgeFresh() const { return takenEdge.Fresh(pps.PpsSeen()); }
  // Whether the seconds end DelayTicks after their time sentences, not at
  // the edges.
  bool SentencesEndSeconds() const { return !pps.PpsSeen() || !timing.EdgesEndSeconds; }
  // Time jumped (a resume from suspend, the clock set by another program):
  // the labels, the second under way, the date held and the taken edge
  // are from before it and are dropped; the 1PPS is taken again only from
  // two good seconds after it.
  void ForgetBeforeJump();
};
