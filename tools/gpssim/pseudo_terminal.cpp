/*
 * Opens a raw, non-blocking pseudo-terminal and keeps a second descriptor on its slave, then
 * serves the senders: Write and Drain use the master, DropStaleInput looks at the slave. WaitUntil
 * ties these to time. While more than 3 ms remain it polls the master in slices of at most 200 ms,
 * handing any bytes to the caller through Drain, and it sleeps the rest absolutely on the given
 * clock. Until Open runs both descriptors are -1. MakeLink and RemoveLink manage a symbolic link
 * to the slave path.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Fail(const char* what, std::string& error) {
  error = std::string(what) + ": " + std::strerror(errno);
  return false;
}

// Floor keeps tv_nsec non-negative, and the carry covers a fraction so near 1 that times 1e9 it
// rounds up to a full second; e.g. 2.25 gives {2, 250000000}.
timespec ToTimespec(double seconds) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(std::floor(seconds));
  ts.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec += 1;
    ts.tv_nsec -= 1000000000L;
  }
  return ts;
}

}  // namespace

// For real-time readings near 1e9 s a double resolves about a quarter of a microsecond.
double ClockNow(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Closes only what Open got to open; a failed Open leaves its earlier descriptors for here.
PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// On failure returns false with the step and strerror text in `error`.
bool PseudoTerminal::Open(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) return Fail("posix_openpt", error);
  if (grantpt(master_) != 0) return Fail("grantpt", error);
  if (unlockpt(master_) != 0) return Fail("unlockpt", error);
  char name[256];
  if (ptsname_r(master_, name, sizeof name) != 0) return Fail("ptsname_r", error);
  slavePath_ = name;
  // Raw: the bytes pass unchanged both ways, no echo, no flow control.
  termios tio{};
  if (tcgetattr(master_, &tio) != 0) return Fail("tcgetattr", error);
  cfmakeraw(&tio);
  if (tcsetattr(master_, TCSANOW, &tio) != 0) return Fail("tcsetattr", error);
  const int flags = fcntl(master_, F_GETFL);
  // Non-blocking, so Write gives up on a full buffer and Drain stops when nothing is left, instead
  // of either of them blocking.
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return Fail("fcntl", error);
  // Our own hold on the slave: the line stays up while the program under
  // test closes and reopens the port.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave_ < 0) return Fail(name, error);
  return true;
}

// Partial writes are continued and EINTR is retried; any other error (such as EAGAIN on a full
// buffer) or a zero write ends the loop and drops the rest.
void PseudoTerminal::Write(const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(master_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// FIONREAD counts bytes queued unread for the slave; callers pass baud / 10, e.g. 960 bytes at
// 9600 Bd.
void PseudoTerminal::DropStaleInput(int limit) {
  int waiting = 0;
  if (ioctl(slave_, FIONREAD, &waiting) == 0 && waiting > limit) tcflush(slave_, TCIFLUSH);
}

// Reads 512-byte chunks until read returns 0 or an error, which on the non-blocking master
// includes EAGAIN once it is empty.
void PseudoTerminal::Drain(const std::function<void(const uint8_t*, size_t)>& take) {
  uint8_t buffer[512];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    take(buffer, static_cast<size_t>(n));
  }
}

bool WaitUntil(clockid_t clock, double target, PseudoTerminal& pty,
               const std::function<void(const uint8_t*, size_t)>& take,
               const volatile sig_atomic_t& stop) {
  for (;;) {
    if (stop) return false;
    // Recomputed on each pass, so an early wake from poll or sleep just loops, and `stop` is seen
    // at least every 200 ms.
    const double remaining = target - ClockNow(clock);
    if (remaining <= 0) return true;
    if (remaining > 0.003) {
      // Poll in slices so commands are read promptly; the last few
      // milliseconds are slept exactly.
      pollfd p{pty.Master(), POLLIN, 0};
      // Keeps a 2 ms margin and caps the slice at 200 ms: 0.5 s left gives 200, 0.010 s gives 8.
      const int ms = static_cast<int>(std::fmin((remaining - 0.002) * 1000, 200));
      if (poll(&p, 1, ms) > 0) {
        if (p.revents & POLLIN) {
          pty.Drain(take);
        } else {
          // Hang-up or error: nothing to read, so sleep the slice instead of
          // spinning on poll.
          const timespec slice = ToTimespec(ms * 1e-3);
          nanosleep(&slice, nullptr);
        }
      }
    } else {
      const timespec ts = ToTimespec(target);
      clock_nanosleep(clock, TIMER_ABSTIME, &ts, nullptr);
    }
  }
}

// lstat looks at the link itself, not at what it points to.
bool MakeLink(const std::string& link, const std::string& target) {
  struct stat st{};
  if (lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::fprintf(stderr, "gpssim: %s exists and is not a symbolic link\n", link.c_str());
      return false;
    }
    unlink(link.c_str());
  }
  if (symlink(target.c_str(), link.c_str()) != 0) {
    std::fprintf(stderr, "gpssim: symlink %s: %s\n", link.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

void RemoveLink(const std::string& link, const std::string& target) {
  char buffer[512];
  // One byte is kept free for the terminator, which readlink does not write.
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n < 0) return;
  buffer[n] = '\0';
  if (target == buffer) unlink(link.c_str());
}
