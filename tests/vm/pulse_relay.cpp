// The test guest's 1PPS on a USB serial pair. A gadget serial port
// (g_serial's ttyGS0 on the dummy controller) raises DSR and DCD at its peer
// (cdc_acm's ttyACM0) while it is open and drops them when it is closed; the
// kernel offers no other way to set them. So this relay copies the
// receiver's bytes from FROM (the serial line from the host) to TO (the
// gadget) as they come, and on each datagram on UDP PORT (the host's second,
// from vm_pulse_sender) closes TO for WIDTH_MS: a pulse of DSR deasserted
// whose leading edge is the datagram's arrival. Bytes that come while TO is
// closed go out once it is open again; bytes the gadget cannot take (its
// peer is not reading) are dropped. Runs until SIGTERM or SIGINT.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

bool MakeRaw(int fd, speed_t speed) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

// An 8250-family UART hands on each byte at once (not at its FIFO's
// trigger level), so that the relay adds no FIFO delay of its own.
void LowerReceiveTrigger(const char* device) {
  const char* name = std::strrchr(device, '/');
  const std::string path =
      std::string("/sys/class/tty/") + (name ? name + 1 : device) + "/rx_trig_bytes";
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return;
  if (write(fd, "1", 1) != 1) std::fprintf(stderr, "vm_pulse_relay: %s not set\n", path.c_str());
  close(fd);
}

int OpenGadget(const char* device) {
  const int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) MakeRaw(fd, B4800);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: vm_pulse_relay FROM TO PORT [WIDTH_MS]\n");
    return 2;
  }
  const char* fromPath = argv[1];
  const char* toPath = argv[2];
  const int port = std::atoi(argv[3]);
  const int widthMs = argc == 5 ? std::atoi(argv[4]) : 20;

  const int from = open(fromPath, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (from < 0 || !MakeRaw(from, B4800)) {
    std::fprintf(stderr, "vm_pulse_relay: %s: %s\n", fromPath, std::strerror(errno));
    return 1;
  }
  LowerReceiveTrigger(fromPath);
  int to = OpenGadget(toPath);
  if (to < 0) {
    std::fprintf(stderr, "vm_pulse_relay: %s: %s\n", toPath, std::strerror(errno));
    return 1;
  }
  const int udp = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<uint16_t>(port));
  if (udp < 0 || bind(udp, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    std::fprintf(stderr, "vm_pulse_relay: UDP port %d: %s\n", port, std::strerror(errno));
    return 1;
  }
  const int pulseEnd = timerfd_create(CLOCK_MONOTONIC, 0);
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  std::vector<char> held;
  const auto send = [&](const char* data, size_t size) {
    if (to < 0) {
      held.insert(held.end(), data, data + size);
      return;
    }
    // A gadget whose peer does not read takes nothing more: drop.
    if (write(to, data, size) < 0 && errno != EAGAIN) {
      std::fprintf(stderr, "vm_pulse_relay: write: %s\n", std::strerror(errno));
    }
  };

  while (!gStop) {
    pollfd fds[3] = {{from, POLLIN, 0}, {udp, POLLIN, 0}, {pulseEnd, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) continue;
    if (fds[1].revents & POLLIN) {
      char second[32];
      recv(udp, second, sizeof second, 0);
      if (to >= 0) {
        // What the peer has not read yet would hold the close up.
        tcflush(to, TCOFLUSH);
        close(to);
        to = -1;
        itimerspec width{};
        width.it_value.tv_sec = widthMs / 1000;
        width.it_value.tv_nsec = (widthMs % 1000) * 1000000L;
        timerfd_settime(pulseEnd, 0, &width, nullptr);
      }
    }
    if (fds[2].revents & POLLIN) {
      uint64_t expirations = 0;
      if (read(pulseEnd, &expirations, sizeof expirations) < 0) continue;
      to = OpenGadget(toPath);
      if (to < 0) {
        std::fprintf(stderr, "vm_pulse_relay: %s: %s\n", toPath, std::strerror(errno));
        return 1;
      }
      if (!held.empty()) {
        std::vector<char> bytes;
        bytes.swap(held);
        send(bytes.data(), bytes.size());
      }
    }
    if (fds[0].revents & POLLIN) {
      char bytes[1024];
      const ssize_t n = read(from, bytes, sizeof bytes);
      if (n > 0) send(bytes, static_cast<size_t>(n));
    }
  }
  if (to >= 0) close(to);
  return 0;
}
