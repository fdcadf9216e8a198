// Prints the PC clock (CLOCK_REALTIME, seconds) at each of the next COUNT
// drops of DSR on DEVICE, one a line, as soon as the driver wakes a waiter:
// with the guest's clock offset known, the test learns how long the host's
// pulse takes to reach a reader of the USB serial pair.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vm_dsr_edges DEVICE COUNT\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios t{};
  if (fd < 0 || tcgetattr(fd, &t) != 0) {
    std::fprintf(stderr, "vm_dsr_edges: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  // Modem lines that come and go must not hang the line up.
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  tcsetattr(fd, TCSANOW, &t);
  for (int seen = 0; seen < std::atoi(argv[2]);) {
    if (ioctl(fd, TIOCMIWAIT, TIOCM_DSR) != 0) {
      std::fprintf(stderr, "vm_dsr_edges: TIOCMIWAIT: %s\n", std::strerror(errno));
      return 1;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    int bits = 0;
    ioctl(fd, TIOCMGET, &bits);
    tcflush(fd, TCIFLUSH);  // the receiver's bytes are not wanted here
    if (bits & TIOCM_DSR) continue;
    std::printf("%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stdout);
    ++seen;
  }
  return 0;
}
