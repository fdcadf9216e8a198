// gpssim: plays a GPS receiver on a pseudo-terminal. Prints the slave's path,
// then sends the receiver's sentences or frames every second, paced at the
// baud rate, and obeys the commands the other side writes (see
// ObedientReceiver); --verbose prints each one on stderr. With --replay it
// sends a recorded capture instead, re-timed to now (see CaptureReplay).
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "pseudo_terminal.h"
#include "receiver/burst_pacing.h"
#include "receiver/capture_replay.h"
#include "receiver/gpssim_args.h"
#include "receiver/obedient_receiver.h"

namespace {

volatile sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

void InstallSignals() {
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// The receiver's clock: the PC clock plus the offset at start-up, carried on
// by the monotonic clock. Like a real receiver it keeps its own time when the
// PC clock is set (as the program under test may do).
class ReceiverClock {
 public:
  explicit ReceiverClock(double offset) {
    const double before = ClockNow(CLOCK_MONOTONIC);
    const double real = ClockNow(CLOCK_REALTIME);
    const double after = ClockNow(CLOCK_MONOTONIC);
    base_ = real + offset - (before + after) / 2;
  }
  double Now() const { return ClockNow(CLOCK_MONOTONIC) + base_; }
  double MonotonicOf(double receiverTime) const { return receiverTime - base_; }

 private:
  double base_ = 0;
};

void RunModel(const GpssimArgs& args, PseudoTerminal& pty) {
  sim::ObedientReceiver receiver(args.generator);
  const auto take = [&](const uint8_t* data, size_t size) {
    for (const std::string& line : receiver.Receive(data, size)) {
      if (args.verbose) std::fprintf(stderr, "gpssim: received %s\n", line.c_str());
    }
  };
  const auto wait = [&](double monotonic) {
    return WaitUntil(CLOCK_MONOTONIC, monotonic, pty, take, gStop);
  };
  const ReceiverClock clock(args.offset);
  const int bytesPerSecond = args.baud / 10;
  int64_t edge = static_cast<int64_t>(std::floor(clock.Now())) + 1;
  for (int done = 0; args.seconds == 0 || done < args.seconds; ++done) {
    if (!wait(clock.MonotonicOf(static_cast<double>(edge)))) return;
    pty.DropStaleInput(bytesPerSecond);
    for (const Burst& burst : receiver.BurstsAfterEdge(edge)) {
      BurstLateness lateness;
      for (const PacedPiece& piece : PaceBurst(burst, args.baud)) {
        const double due = lateness.Due(clock.MonotonicOf(static_cast<double>(edge) + piece.offset));
        if (!wait(due)) return;
        pty.Write(burst.bytes.data() + piece.begin, piece.end - piece.begin);
        lateness.Sent(due, ClockNow(CLOCK_MONOTONIC));
      }
    }
    // Next second; when far behind (the process was stopped), skip the
    // seconds that are past rather than sending them late.
    ++edge;
    const double now = clock.Now();
    if (now > static_cast<double>(edge) + 0.5) edge = static_cast<int64_t>(std::floor(now)) + 1;
  }
  // The last second runs to its end before the program stops.
  wait(clock.MonotonicOf(static_cast<double>(edge)));
}

// Sends the capture's cycles on the PC clock, each byte (or group of bytes
// of at most about a millisecond) when it would have crossed the line.
void RunReplay(const GpssimArgs& args, sim::CaptureReplay& replay, PseudoTerminal& pty) {
  const auto take = [&](const uint8_t* data, size_t size) {
    if (!args.verbose) return;
    std::string text;
    for (size_t i = 0; i < size; ++i)
      text += std::isprint(data[i]) ? static_cast<char>(data[i]) : '.';
    std::fprintf(stderr, "gpssim: received and ignored %zu bytes: %s\n", size, text.c_str());
  };
  const auto wait = [&](double realtime) {
    return WaitUntil(CLOCK_REALTIME, realtime, pty, take, gStop);
  };
  const double stopAt = args.seconds > 0 ? ClockNow(CLOCK_REALTIME) + args.seconds
                                         : std::numeric_limits<double>::infinity();
  double lineFree = 0;  // when the last byte sent has crossed the line
  bool toldFull = false;
  while (const std::optional<sim::ReplayBurst> burst = replay.Next()) {
    const double start = std::max(burst->due, lineFree);
    // Far behind with the line idle (the process was stopped): the cycle
    // is lost, as a receiver's output is while nobody listens.
    if (ClockNow(CLOCK_REALTIME) - start > 1.0) continue;
    if (start >= stopAt) break;
    if (!wait(start)) return;
    pty.DropStaleInput(args.baud / 10);
    const Burst paced{0, std::vector<uint8_t>(burst->bytes.begin(), burst->bytes.end())};
    BurstLateness lateness;
    for (const PacedPiece& piece : PaceBurst(paced, args.baud, 0.001, 1)) {
      const double due = lateness.Due(start + piece.offset);
      if (!wait(due)) return;
      pty.Write(paced.bytes.data() + piece.begin, piece.end - piece.begin);
      lateness.Sent(due, ClockNow(CLOCK_REALTIME));
    }
    lineFree = start + lateness.Late() + replay.LineSeconds(paced.bytes.size());
    if (!burst->fits && !toldFull) {
      toldFull = true;
      std::fprintf(stderr,
                   "gpssim: a cycle of %zu bytes takes %.3f s at %d Bd, more than the %.3f s to "
                   "the next: the cycles go out late\n",
                   paced.bytes.size(), replay.LineSeconds(paced.bytes.size()), args.baud,
                   burst->nextDue - burst->due);
    }
  }
}

bool ReadFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> argList(argv + 1, argv + argc);
  std::string error;
  const auto args = ParseGpssimArgs(argList, error);
  if (!args) {
    std::fprintf(stderr, "gpssim: %s\n%s", error.c_str(), GpssimUsage().c_str());
    return 2;
  }
  if (args->help) {
    std::fputs(GpssimUsage().c_str(), stdout);
    return 0;
  }
  if (args->version) {
    std::printf("gpssim %s\n", QUOR_VERSION);
    return 0;
  }
  std::string capture;
  std::optional<sim::CaptureReplay> replay;
  if (!args->replay.empty()) {
    if (!ReadFile(args->replay, capture)) {
      std::fprintf(stderr, "gpssim: cannot read %s: %s\n", args->replay.c_str(), std::strerror(errno));
      return 1;
    }
    const sim::ReplayOptions options{args->delayMs / 1000.0, args->labelOffset, args->offset,
                                     args->baud, args->busyLine, args->loop};
    replay.emplace(sim::CaptureBody(capture), options, ClockNow(CLOCK_REALTIME));
    if (replay->Empty()) {
      std::fprintf(stderr, "gpssim: %s holds no receiver bytes\n", args->replay.c_str());
      return 1;
    }
  }
  PseudoTerminal pty;
  if (!pty.Open(error)) {
    std::fprintf(stderr, "gpssim: %s\n", error.c_str());
    return 1;
  }
  if (!args->link.empty() && !MakeLink(args->link, pty.SlavePath())) return 1;
  InstallSignals();
  std::printf("%s\n", pty.SlavePath().c_str());
  std::fflush(stdout);
  if (replay)
    RunReplay(*args, *replay, pty);
  else
    RunModel(*args, pty);
  if (!args->link.empty()) RemoveLink(args->link, pty.SlavePath());
  return 0;
}
