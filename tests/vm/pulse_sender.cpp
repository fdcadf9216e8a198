// The host side's second for the test guest's 1PPS: at each whole second of
// the PC clock (CLOCK_REALTIME, only read) sends one UDP datagram, holding
// that second as text, to ADDRESS:PORT. Runs until SIGTERM or SIGINT.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: vm_pulse_sender ADDRESS PORT\n");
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

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  timespec next{now.tv_sec + 1, 0};
  while (!gStop) {
    // An absolute wait on the real-time clock ends at its whole second even
    // when that clock is set meanwhile.
    const int rc = clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &next, nullptr);
    if (rc == EINTR) continue;
    const std::string second = std::to_string(next.tv_sec);
    sendto(fd, second.data(), second.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    clock_gettime(CLOCK_REALTIME, &now);
    next.tv_sec = now.tv_sec + 1;
  }
  close(fd);
  return 0;
}
