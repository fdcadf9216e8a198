/*
 * Builds a StatusFacts snapshot of the running app for status reports, reading and never changing
 * the App. GatherStatus fills in the mode, the time source, the claim served to clients and the
 * synchronisation state with its reason. It also adds the measurement statistics, the port-123
 * binding and the server's counters. Helper functions fill the device, receiver and clock-control
 * parts. Where a fact cannot be known, such as a receiver while in network mode, its field keeps
 * the default of StatusFacts.
 */
#include "app/status_facts.h"

#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/serial_line_for.h"
#include "app/sync_reason.h"
#include "common/text_format.h"

namespace {

std::string ReferenceIdText(const ServiceClaim& claim) {
  const uint8_t* id = claim.referenceId;
  // Below a server the id is that server's IPv4 address; otherwise a code.
  if (claim.stratum >= 2 && std::memcmp(id, NtpPacket::kLocalClockId, 4) != 0) {
    return StrPrintf("%u.%u.%u.%u", unsigned{id[0]}, unsigned{id[1]}, unsigned{id[2]}, unsigned{id[3]});
  }
  std::string code;
  // Otherwise up to four characters are taken, stopping at the first zero byte, and non-printable
  // bytes become '?'.
  for (int i = 0; i < 4 && id[i] != 0; ++i) code += (id[i] >= 0x20 && id[i] < 0x7F) ? static_cast<char>(id[i]) : '?';
  return code;
}

const char* FixText(int quality) {
  // Any value other than 0, 1 or 2 gives "time fix", negatives included.
  switch (quality) {
    case 0: return "none (no fix sentences)";
    case 1: return "no fix";
    case 2: return "fix without UTC time";
    default: return "time fix";
  }
}

// The receiver's device and speed, or the server asked.
void DeviceFacts(const App& app, StatusFacts& f) {
  const Settings& s = app.settings;
  // In network mode the device is the server, and only when an address is set. No line speed is
  // given.
  if (s.Port == kNetworkPort) {
    if (!s.ServerIpAddr.empty()) {
      f.device = "server " + s.ServerIpAddr + (s.LanOpt == 1 ? " (SNTP)" : " (Quor protocol)");
    }
    return;
  }
  // A port number outside 0..3 leaves the device and the speed unset.
  if (s.Port < 0 || s.Port > 3) return;
  f.device = app.platform.serialPort.DevicePath(s.Port, s.ComDevice[static_cast<size_t>(s.Port)]);
  // The configured speed is reported first and is replaced by the speed on trial while a hunt
  // runs.
  f.lineSpeed = SerialLineFor(s.serial, s.Port).baud;
  if (const ReceiverSession* session = app.Receiver(); session && session->speedHunt.Hunting()) {
    f.speedHunting = true;
    f.lineSpeed = session->speedHunt.Speed();
  }
}

void ReceiverFacts(const ReceiverSession& session, const ReceiverView& view, StatusFacts& f) {
  f.fix = FixText(session.time.pps.FixQuality);
  const std::string& count = view.EditNumSat;
  char* end = nullptr;
  // The satellite count is taken from the shown text. It is kept only when at least one digit was
  // read and the value lies in 0..999, so "07" gives 7, while "" or "--" leaves satellites as it
  // was.
  const long n = std::strtol(count.c_str(), &end, 10);
  if (!count.empty() && end != count.c_str() && n >= 0 && n < 1000) f.satellites = static_cast<int>(n);
}

// Setting the clock and correcting its frequency: whether they can be done
// now, and why not.
void ClockControlFacts(const App& app, StatusFacts& f) {
  // This optional is empty when the right cannot be determined. Only a definite false counts as
  // lacking the right.
  const std::optional<bool> right = app.platform.clock.HasSettingRight();
  const ClockDiscipline& d = app.discipline;
  // The first failing check supplies the reason: the right, then a refused setting, then
  // AutoAdjust.
  if (right == false) {
    f.clockSetting = false;
    f.clockSettingWhyNot = "no right to set the clock: CAP_SYS_TIME";
  } else if (d.LastSettingFailed()) {
    f.clockSetting = false;
    f.clockSettingWhyNot = "the system refused the last setting";
  } else if (app.settings.AutoAdjust != 1) {
    f.clockSetting = false;
    f.clockSettingWhyNot = "automatic setting is off: AutoAdjust=0";
  }
  // For frequency the order is FreqAdjust, then AutoAdjust, then the right or a refused
  // adjustment.
  if (app.settings.FreqAdjust != 1) {
    f.frequencyCorrection = false;
    f.frequencyCorrectionWhyNot = "switched off: FreqAdjust=0";
  } else if (app.settings.AutoAdjust != 1) {
    f.frequencyCorrection = false;
    f.frequencyCorrectionWhyNot = "automatic setting is off: AutoAdjust=0";
  } else if (right == false || d.AdjustRefused()) {
    f.frequencyCorrection = false;
    f.frequencyCorrectionWhyNot = "no right to adjust the clock: CAP_SYS_TIME";
  }
}

}  // namespace

StatusFacts GatherStatus(const App& app) {
  StatusFacts f;
  f.version = QUOR_VERSION;
  const bool network = app.Network() != nullptr;
  // Offline when not connected; otherwise network when a network session exists, else receiver.
  f.mode = !app.Connected() ? "offline" : network ? "network" : "receiver";
  const ClockState& state = app.discipline.State();
  switch (app.ServiceSource()) {
    case TimeSource::kReceiverPps: f.source = "GPS receiver with 1PPS"; break;
    case TimeSource::kReceiver: f.source = "GPS receiver"; break;
    case TimeSource::kPcClock:
      // The server is named only in network mode, when the clock follows the server and is on
      // reference.
      f.source = network && state.source == ClockSource::kServer && state.onReference
                     ? "PC clock set from " + app.settings.ServerIpAddr
                     : "PC clock";
      break;
  }
  DeviceFacts(app, f);
  if (const ReceiverSession* session = app.Receiver()) ReceiverFacts(*session, app.view, f);
  const ServiceClaim claim = app.ServiceClaimNow();
  f.stratum = claim.stratum;
  f.referenceId = ReferenceIdText(claim);
  f.leap = claim.leap;
  f.rootDelay = claim.rootDelay;
  f.rootDispersion = claim.rootDispersion;
  f.synchronised = state.onReference;
  if (const std::optional<NotSynchronised> why = WhyNotSynchronised(app)) {
    f.notSynchronisedCode = why->code;
    f.notSynchronisedReason = why->reason;
  }
  f.serverName = app.settings.ServerIpAddr;
  f.sources = SourceStatistics(app.errorHistory.Points());
  // The front entry of the statistics is the newest source. When there are none but the history
  // has points, the last point gives the reference time instead.
  if (!f.sources.empty()) {
    const MeasurementStats& newest = f.sources.front();
    f.referenceTime = newest.newestTime - newest.newestError;
    f.rmsOffset = newest.rmsOffset;
    f.skewPpm = newest.skewPpm;
  } else if (!app.errorHistory.Points().empty()) {
    const ClockMeasurementPoint& p = app.errorHistory.Points().back();
    f.referenceTime = p.pcTime - p.error;
  }
  ClockControlFacts(app, f);
  f.portServed = app.timeServiceBound;
  f.portWhyNot = app.timeServiceFault.empty() ? "not bound yet" : app.timeServiceFault;
  // A reference time of zero or below means no check has been made yet, so lastCheck keeps its
  // default.
  if (state.referenceTime > 0) f.lastCheck = state.referenceTime;
  f.lastOffset = state.offset;
  f.uncertainty = state.uncertainty;
  f.frequencyPpm = state.frequencyPpm;
  if (app.lastClockStep) {
    f.lastStep = app.lastClockStep->target;
    f.lastStepSize = app.lastClockStep->size;
  }
  f.keys = app.keys.Size();
  const SntpServerCounts& counts = app.server.Counts();
  f.served = counts.served;
  f.servedWithKey = counts.authenticated;
  f.cryptoNaks = counts.cryptoNaks;
  f.refused = counts.refused;
  f.rateLimited = counts.rateLimited;
  // Clients are counted as of the current NTP seconds. clientsAtLeast carries whether the client
  // table is saturated.
  f.clientsLastHour = app.server.Clients().Count(app.platform.clock.ReadNtpSeconds());
  f.clientsAtLeast = app.server.Clients().Saturated();
  return f;
}
