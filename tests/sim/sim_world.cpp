/*
 * Runs the program in virtual time against a simulated receiver line: one ordered queue of timed
 * events drives second bursts, 1PPS edges, the 100 ms tick, write completions and hand-overs to
 * the main loop, and RunUntil interleaves it with the fake platform's timers. Each second and each
 * pulse schedules its successor, so the chains run for the whole test. Bytes and edges are
 * captured on worker timing and delivered later through HandOver, which keeps them in posting
 * order and holds them while the PC sleeps. Connect must come after construction; afterEvent,
 * noFix, falsePulse and the other hooks may be set at any time.
 */
#include "sim/sim_world.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/connection.h"
#include "app/startup.h"
#include "app/tick.h"
#include "receiver/burst_pacing.h"

namespace {
constexpr int64_t kNtpToUnix = 2208988800LL;

GeneratorOptions GeneratorFor(const SimOptions& o, bool fix) {
  GeneratorOptions g;
  g.model = o.model;
  g.fix = fix;
  g.burstSpread = o.burstSpread;
  g.firstBurstOffset = o.firstBurstOffset;
  // The generator counts in Unix seconds while the option is an NTP second, so the leap is shifted
  // by the NTP-to-Unix difference.
  if (o.leapSecond) g.leapSecond = *o.leapSecond - kNtpToUnix;
  return g;
}
}  // namespace

SimWorld::SimWorld(SimOptions o)
    : fake(o), app(fake.platform), options(o), rng_(o.seed),
      generator_(GeneratorFor(o, o.fix)),
      noFixGenerator_(GeneratorFor(o, false)) {
  PrepareToRun(app);
  app.settings.FreqAdjust = o.freqAdjust ? 1 : 0;
  FormShow(app);
  lastDelivery_ = o.startNtp;
  // Starting on the opposite level makes the first DsrChange raise the line to the level a pulse
  // asserts.
  dsrAsserted_ = !o.pulseAsserted;
  // The tick keeps its phase within the 100 ms period: starting at 100.3 with a phase of 0.05,
  // candidates 100.05, 100.15 and 100.25 are passed and the first tick falls at 100.35.
  double firstTick = std::floor(o.startNtp) + o.tickPhase;
  while (firstTick < o.startNtp) firstTick += 0.1;
  ScheduleTick(firstTick);
  ScheduleSecond(static_cast<int64_t>(std::floor(o.startNtp)) + 1);
  SchedulePulse(static_cast<int64_t>(std::floor(o.startNtp)) + 1);
}

void SimWorld::Connect() {
  // Jupiter with a second correction of 2 is the default kind; the switch then overrides it for
  // each model.
  struct Kind { int receiver, dSec; };
  Kind kind{0, 2};
  switch (options.model) {
    case ReceiverModel::JupiterNmea: kind = {0, 2}; break;
    case ReceiverModel::JupiterBinary: kind = {0, 2}; break;
    case ReceiverModel::Gt77: kind = {1, 0}; break;
    case ReceiverModel::Cca370h: kind = {2, 0}; break;
    case ReceiverModel::Garmin: kind = {3, 1}; break;
    case ReceiverModel::MultiGnss: kind = {4, 1}; break;
    case ReceiverModel::Modem: kind = {4, 1}; break;
  }
  app.settings.Receiver = kind.receiver;
  app.settings.dSec = kind.dSec;
  fake.serial.speedlessDriver =
      options.speedlessDriver.empty() ? std::nullopt : std::optional<std::string>(options.speedlessDriver);
  ::Connect(app);
  // The port is set to the simulated line's speed (or the one the test
  // sets), whatever the kind fixes.
  if (ReceiverSession* session = app.Receiver()) {
    // Overriding the character time after connecting lets a test such as the fast-line case set
    // the port slower than the bytes actually arrive.
    session->link.SetCharacterTime(
        ReceiverGenerator::ByteTime(options.setBaud != 0 ? options.setBaud : options.baud));
  }
}

void SimWorld::Schedule(double when, std::function<void()> fn) { events_.emplace(when, std::move(fn)); }

void SimWorld::HandOver(double captured, std::function<void()> fn) {
  double latency = options.handOverLatency;
  if (options.handOverJitter > 0) {
    latency += std::uniform_real_distribution<double>(0, options.handOverJitter)(rng_);
  }
  // The main loop takes posted events in the order they were posted; what
  // falls due while the PC sleeps waits until it wakes.
  const double when = std::max(captured + latency, lastDelivery_);
  lastDelivery_ = when;
  // The callable is shared so the first scheduled event and its re-schedule at wake-up run the
  // same one.
  auto deliver = std::make_shared<std::function<void()>>(std::move(fn));
  Schedule(when, [this, deliver] {
    if (fake.time.Asleep()) {
      lastDelivery_ = std::max(lastDelivery_, asleepUntil_);
      Schedule(asleepUntil_, [deliver] { (*deliver)(); });
      return;
    }
    (*deliver)();
  });
}

void SimWorld::ScheduleTick(double when) {
  Schedule(when, [this, when] {
    // The chain continues while asleep; only the tick itself is skipped.
    if (!fake.time.Asleep()) TickProc(app);
    ScheduleTick(when + 0.1);
  });
}

void SimWorld::Suspend(double seconds, double rtcError) {
  asleepUntil_ = Now() + seconds;
  fake.time.Sleep(Now(), asleepUntil_);
  // At wake-up the PC clock keeps its current error plus the clock error accumulated over the
  // sleep.
  Schedule(asleepUntil_, [this, rtcError] { fake.time.SetPcOffset(PcError() + rtcError); });
}

void SimWorld::ScheduleSecond(int64_t second) {
  const double t = static_cast<double>(second);
  Schedule(t, [this, second, t] {
    // The next second is scheduled first, so a silent or sleeping second still keeps the chain
    // going.
    ScheduleSecond(second + 1);
    if (silentSecond && silentSecond(second)) return;
    // Asleep, the PC hears nothing (the pulse's level still changes).
    if (fake.time.Asleep()) return;
    if (falsePulse && falsePulse(second)) {
      // The false edge pair comes 300 ms after the true second and lasts one pulse width.
      Schedule(t + 0.3, [this] { DsrChange(); });
      Schedule(t + 0.3 + options.pulseWidth, [this] { DsrChange(); });
    }
    const ReceiverGenerator& generator = noFix && noFix(second) ? noFixGenerator_ : generator_;
    const double held = burstHeld ? burstHeld(second) : 0;
    // Labels are counted in Unix seconds and shifted by labelOffset, so an offset of 32400 labels
    // every burst nine hours ahead.
    for (const Burst& burst : generator.BurstsAfterEdge(second - kNtpToUnix + options.labelOffset)) {
      ScheduleBurst(t + held, burst);
    }
  });
}

// Each pulse schedules the next, so a pulse that runs early by seconds still
// comes in turn.
void SimWorld::SchedulePulse(int64_t second) {
  // The pulse runs off linearly from the start: at a rate error of 200e-6, the pulse 1000 s after
  // the start comes 0.2 s late.
  const double at = static_cast<double>(second) +
                    options.pulseRateError * (static_cast<double>(second) - options.startNtp);
  Schedule(at, [this, second, at] {
    SchedulePulse(second + 1);
    // Without 1PPS the chain still runs, so turning pulses off for some seconds needs no
    // rescheduling.
    if (!options.pps || (silentSecond && silentSecond(second)) || (noPulse && noPulse(second))) return;
    DsrChange();
    Schedule(at + options.pulseWidth, [this] { DsrChange(); });
  });
}

// The line hands its bytes on in pieces (a UART's FIFO, a USB adapter's
// packets): the receive worker's wait returns once a piece's last byte is
// in; it captures the counter and the clock and reads the piece.
void SimWorld::ScheduleBurst(double edge, const Burst& burst) {
  auto shared = std::make_shared<Burst>(burst);
  for (const PacedPiece& piece : PaceBurst(burst, options.baud, options.pieceSeconds)) {
    const double captured = edge + piece.offset + options.readWakeLatency;
    Schedule(captured, [this, shared, piece, captured] {
      if (fake.time.Asleep()) return;
      CounterCapture arrival;
      // A zero counter frequency selects the millisecond tick count in place of the
      // high-resolution counter.
      arrival.counter =
          options.counterFrequency == 0 ? fake.counter.TickCountMs() : fake.counter.ReadCounter();
      arrival.pcNtp = fake.clock.ReadNtpSeconds();
      arrival.pcLocal = fake.clock.GetLocalTime();
      HandOver(captured, [this, shared, piece, arrival] {
        // The sink is checked at delivery, since the port may have closed between capture and
        // hand-over.
        if (fake.serial.sink) {
          fake.serial.sink->OnBytes(shared->bytes.data() + piece.begin, piece.end - piece.begin,
                                    &arrival);
        }
      });
    });
  }
}

void SimWorld::DsrChange() {
  dsrAsserted_ = !dsrAsserted_;
  ++dsrCount_;
  // No worker runs while the port is closed or the PC sleeps; its count
  // starts anew.
  if (!fake.serial.sink || fake.time.Asleep()) dsrCountRead_ = dsrCount_;
  if (fake.time.Asleep()) return;
  // A worker still busy from an earlier edge is not woken again; the changes it misses pile up in
  // dsrCount_ and are reported as dsrChanges with its next capture.
  if (!fake.serial.sink || !edgeWorkerWaits_) return;
  edgeWorkerWaits_ = false;
  double at = Now() + options.edgeWakeLatency;
  if (options.edgeWakeJitter > 0) {
    at += std::uniform_real_distribution<double>(0, options.edgeWakeJitter)(rng_);
  }
  Schedule(at, [this, at] {
    if (fake.time.Asleep()) {
      // Waking into a sleep captures nothing; the worker waits for the next change.
      edgeWorkerWaits_ = true;
      return;
    }
    // The worker's first action: counter and PC clock together; then the
    // line's level and the driver's count.
    EdgeCapture edge;
    edge.counter = options.counterFrequency == 0 ? fake.counter.TickCountMs()
                                                 : fake.counter.ReadCounter();
    edge.pcNtp = fake.clock.ReadNtpSeconds();
    edge.pcLocal = fake.clock.GetLocalTime();
    edge.dsrAsserted = dsrAsserted_;
    edge.dsrChanges = options.driverCountsChanges ? dsrCount_ - dsrCountRead_ : 0;
    dsrCountRead_ = dsrCount_;
    HandOver(at, [this, edge] {
      if (fake.serial.sink) {
        fake.serial.sink->OnDsrChange(edge);
        ++edgesDelivered;
      }
    });
    // A positive awake time keeps the worker busy after its capture, so edges within that time are
    // only counted.
    if (options.edgeAwakeTime > 0) {
      Schedule(at + options.edgeAwakeTime, [this] { edgeWorkerWaits_ = true; });
    } else {
      edgeWorkerWaits_ = true;
    }
  });
}

void SimWorld::TakeWrites() {
  const std::vector<std::vector<uint8_t>>& written = fake.serial.written;
  for (; writesTaken_ < written.size(); ++writesTaken_) {
    const std::vector<uint8_t>& bytes = written[writesTaken_];
    const double start = std::max(Now(), lastWriteDone_);
    // Writes go out back to back at the line's speed: each starts when the previous one is done,
    // and its length in bytes times the byte time gives its end.
    const double done = start + bytes.size() * ReceiverGenerator::ByteTime(options.baud);
    lastWriteDone_ = done;
    writes.push_back({Now(), done, bytes});
    Schedule(done, [this, done] {
      HandOver(done, [this] {
        // A completion reports success only while failWrites is zero.
        fake.serial.CompleteNext(failWrites == 0, failWrites);
      });
    });
  }
}

bool SimWorld::RunUntil(const std::function<bool()>& pred, double maxSeconds) {
  const double end = Now() + maxSeconds;
  for (;;) {
    TakeWrites();
    // Timers on the main loop fire in their turn among the other events.
    std::optional<double> timer = fake.timers.NextDue();
    // The main loop's timers wait while the PC sleeps.
    if (timer && *timer >= Now() && *timer < asleepUntil_) timer = asleepUntil_;
    // On equal times the timer runs first, because an event is taken only when strictly earlier.
    const bool eventNext = !events_.empty() && (!timer || events_.begin()->first < *timer);
    const double when = eventNext ? events_.begin()->first : timer.value_or(end + 1);
    if (when > end) break;
    fake.time.AdvanceTo(when);
    if (eventNext) {
      auto it = events_.begin();
      auto fn = std::move(it->second);
      // The event is removed before it runs, so it can schedule further events, even at the same
      // time.
      events_.erase(it);
      fn();
    } else {
      fake.timers.RunOneDue();
    }
    TakeWrites();
    // Each change in the set count records one step, with the PC clock's error just after it.
    if (fake.clock.setCount != lastSetCount_) {
      lastSetCount_ = fake.clock.setCount;
      steps.push_back({when, PcError()});
    }
    if (afterEvent) afterEvent();
    if (pred && pred()) return true;
  }
  // Reaching the limit without the predicate still moves the clock to its end, so RunFor always
  // spends the full time.
  fake.time.AdvanceTo(end);
  return false;
}

void SimWorld::RunFor(double seconds) { RunUntil(nullptr, seconds); }

int SimWorld::CountLog(const std::string& text) const {
  int n = 0;
  // A line that holds the text more than once still counts once.
  for (const std::string& line : app.log.MemoLog()) n += line.find(text) != std::string::npos;
  return n;
}
