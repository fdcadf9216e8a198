#pragma once
#include <signal.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The receiver's end of a pseudo-terminal: gpssim writes the master, the
// program under test opens the slave as its serial port.
class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  ~PseudoTerminal();

  bool Open(std::string& error);

  int Master() const { return master_; }
  const std::string& SlavePath() const { return slavePath_; }

  // Writes what fits now; the rest is dropped (nobody is reading).
  void Write(const uint8_t* data, size_t size);

  // A closed serial port loses what the receiver sends. When more than
  // `limit` bytes wait unread on the slave side, nobody has the port open:
  // drop them, so the next opener starts with fresh data.
  void DropStaleInput(int limit);

  // Reads what the other side wrote and hands it over.
  void Drain(const std::function<void(const uint8_t*, size_t)>& take);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// Waits until `target` seconds on `clock`, handing what arrives meanwhile to
// `take`. Returns false when `stop` became set.
bool WaitUntil(clockid_t clock, double target, PseudoTerminal& pty,
               const std::function<void(const uint8_t*, size_t)>& take,
               const volatile sig_atomic_t& stop);

double ClockNow(clockid_t clock);

// A symbolic link at `link` to the terminal; an existing link is replaced,
// anything else is left and refused.
bool MakeLink(const std::string& link, const std::string& target);
// Removes the link only while it still points to our terminal.
void RemoveLink(const std::string& link, const std::string& target);
