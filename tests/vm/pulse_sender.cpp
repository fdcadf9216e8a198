// The host side's second for the test guest's 1PPS: at each whole second of
// the PC clock (CLOCK_REALTIME, only read), or EARLY_MS before it, sends one
// UDP datagram, holding that second as text, to ADDRESS:PORT; EARLY_MS is
// the time the pulse then takes to reach its reader in the guest. Runs until
// SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: vm_pulse_sender ADDRESS PORT [EARLY_MS]\n");
    return 2;
  }
  const long earlyNs = argc == 4 ? std::lround(std::atof(argv[3]) * 1e6) : 0;
  if (earlyNs < 0 || earlyNs >= 500000000L) {
    std::fprintf(stderr, "vm_pulse_sender: EARLY_MS from 0 to 500\n");
    return 2;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[2])));
  if (inet_pton(AF_INET, argv[1], &to.sin_addr) != 1) {
    std::fprintf(stderr, "vm_pulse_sender: not an IPv4 address: %s\n", argv[1]);
    return 2;
  }
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) {
    std::perror("vm_pulse_sender: socket");
    return 1;
  }
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  // The send time of the pulse for `second`.
  const auto sendTime = [earlyNs](time_t second) {
    return earlyNs == 0 ? timespec{second, 0} : timespec{second - 1, 1000000000L - earlyNs};
  };
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  time_t second = now.tv_sec + 1;
  while (!gStop) {
    // An absolute wait on the real-time clock ends at its time even when
    // that clock is set meanwhile.
    const timespec at = sendTime(second);
    const int rc = clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr);
    if (rc == EINTR) continue;
    const std::string text = std::to_string(second);
    sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    clock_gettime(CLOCK_REALTIME, &now);
    second = std::max<time_t>(second, now.tv_sec) + 1;
  }
  close(fd);
  return 0;
}
