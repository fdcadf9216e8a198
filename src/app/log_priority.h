#pragma once
#include <string>

// How much a log line matters, as syslog and the journal rank it.
enum class LogPriority : int {
  kError = 3,    // something failed: the clock was not set, a port did not open
  kWarning = 4,  // reception or a source is in trouble; a setting was not taken
  kNotice = 5,   // the run's milestones: started, connected, synchronised, ended
  kInfo = 6,     // everything else
  kDebug = 7,    // the details of every packet and every calibration
};

// The priority of an event log line (or of a status or message text), from
// what it says: the program's lines are fixed texts, so one table ranks
// them all wherever they are written.
LogPriority PriorityOf(const std::string& line);

// The line as a service manager's log reads it from standard error: the
// priority as an sd-daemon prefix ("<3>" ... "<7>") before the text (and
// before each further line of a text of several).
std::string WithPriorityPrefix(LogPriority priority, const std::string& line);
inline std::string WithPriorityPrefix(const std::string& line) {
  return WithPriorityPrefix(PriorityOf(line), line);
}
