/*
 * Turns a StatusFacts snapshot into the answers to a status request: a "Name : value" text report,
 * one JSON object, a per-source measurement table and its JSON array, plus a one-line service
 * status. StatusAnswer picks one of the four reports from the request's sources and json flags,
 * while ServiceStatusLine is called on its own. The helpers in the anonymous namespace format
 * times, counts and lengths and build JSON strings and numbers, so both forms of a report show the
 * same facts. Absent optional facts become "-", "never" or null.
 */
#include "app/status_report.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/text_format.h"
#include "common/time_arithmetic.h"

namespace {

// Values 0 to 2 have their own words. Any other value, including 3 (the default leap in
// StatusFacts), reads as not synchronised.
const char* LeapText(int leap) {
  switch (leap) {
    case 0: return "Normal";
    case 1: return "Insert second";
    case 2: return "Delete second";
    default: return "Not synchronised";
  }
}

// An NTP time as "YYYY-MM-DD hh:mm:ss UTC".
std::string UtcText(double ntpSeconds) {
  const LocalTimeRecord t = NtpSecondsToLocalTime(ntpSeconds, 0);
  return StrPrintf("%04u-%02u-%02u %02u:%02u:%02u UTC", unsigned{t.Year}, unsigned{t.Month},
                   unsigned{t.Day}, unsigned{t.Hour}, unsigned{t.Minute}, unsigned{t.Second});
}

std::string Count(uint64_t n) { return StrPrintf("%llu", static_cast<unsigned long long>(n)); }

std::string ClientsText(const StatusFacts& f) {
  // With a full client table the count is only a lower bound, so it reads as "at least 512" rather
  // than "512".
  return (f.clientsAtLeast ? "at least " : "") + Count(f.clientsLastHour);
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += StrPrintf("\\u%04x", c);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// A number as JSON takes it: no NaN or infinity.
std::string JsonNumber(double v, const char* format = "%.9f") {
  // The format defaults to nine decimals. Callers pass %.6f for ppm values and %.3f for spans.
  return std::isfinite(v) ? StrPrintf(format, v) : "null";
}

std::string JsonOptional(const std::optional<double>& v, const char* format = "%.9f") {
  return v ? JsonNumber(*v, format) : "null";
}

std::string JsonBool(bool b) { return b ? "true" : "false"; }

// Empty text is null.
std::string JsonText(const std::string& s) { return s.empty() ? "null" : JsonString(s); }

std::string DeviceText(const StatusFacts& f) {
  // No device gives "-". A line speed of 0 means unknown and is left out; 9600 with hunting on
  // adds ", 9600 bps (looking for the speed)".
  if (f.device.empty()) return "-";
  std::string text = f.device;
  if (f.lineSpeed != 0) text += StrPrintf(", %u bps", static_cast<unsigned>(f.lineSpeed));
  if (f.speedHunting) text += " (looking for the speed)";
  return text;
}

// "yes", or "no (why)".
std::string CanText(bool can, const std::string& whyNot) { return can ? "yes" : "no (" + whyNot + ")"; }

// This is the name for people: a server source shows serverName when it is set. kNone, and any
// value outside the listed ones, falls out of the switch to "-".
std::string SourceName(const StatusFacts& f, ClockSource source) {
  switch (source) {
    case ClockSource::kPps: return "1PPS";
    case ClockSource::kSentences: return "sentences";
    case ClockSource::kServer: return f.serverName.empty() ? "server" : f.serverName;
    case ClockSource::kUser: return "by hand";
    case ClockSource::kNone: break;
  }
  return "-";
}

// These are fixed codes for the JSON kind field, unlike SourceName, which can carry a server's
// name. kNone gives "none".
const char* SourceCode(ClockSource source) {
  switch (source) {
    case ClockSource::kPps: return "pps";
    case ClockSource::kSentences: return "sentences";
    case ClockSource::kServer: return "server";
    case ClockSource::kUser: return "user";
    case ClockSource::kNone: break;
  }
  return "none";
}

// A short length of time with its unit: "+12.3us", "-1.234ms", "+0.977s".
std::string ShortTime(double seconds, bool sign) {
  // The unit follows the magnitude: 0.0000123 gives "+12.3us", 0.001234 gives "+1.234ms" and 1.5
  // gives "+1.500s". NaN or infinity gives "-".
  const double a = std::fabs(seconds);
  const char* format = sign ? "%+.1f%s" : "%.1f%s";
  if (!std::isfinite(seconds)) return "-";
  if (a < 1e-6) return StrPrintf(format, seconds * 1e9, "ns");
  if (a < 1e-3) return StrPrintf(format, seconds * 1e6, "us");
  if (a < 1) return StrPrintf(sign ? "%+.3f%s" : "%.3f%s", seconds * 1e3, "ms");
  return StrPrintf(sign ? "%+.3f%s" : "%.3f%s", seconds, "s");
}

std::string SpanText(double seconds) {
  // Below 1000 the value shows in seconds, below 60000 in minutes, and above that in hours, each
  // rounded by %.0f: 4500 gives "75m" and 72000 gives "20h".
  if (seconds < 1000) return StrPrintf("%.0fs", seconds);
  if (seconds < 60000) return StrPrintf("%.0fm", seconds / 60);
  return StrPrintf("%.0fh", seconds / 3600);
}

}  // namespace

std::string StatusReportText(const StatusFacts& f) {
  // Lines are collected first and written together at the end, so optional lines can go in at
  // their place. The "Not synchronised" line comes straight after "Synchronised", and only when
  // that is false.
  std::vector<std::pair<const char*, std::string>> lines = {
      {"Version", f.version},
      {"Mode", f.mode},
      {"Source", f.source},
      {"Device", DeviceText(f)},
      {"Fix", f.fix.empty() ? "-" : f.fix},
      {"Satellites", f.satellites ? StrPrintf("%d", *f.satellites) : "-"},
      {"Stratum", StrPrintf("%d", f.stratum)},
      {"Reference ID", f.referenceId},
      {"Leap status", LeapText(f.leap)},
      {"Synchronised", f.synchronised ? "Yes" : "No"},
  };
  if (!f.synchronised) lines.emplace_back("Not synchronised", f.notSynchronisedReason);
  // Last offset and Uncertainty are shown only when lastCheck has a value, and Last step size only
  // with lastStep; otherwise they read "-".
  const std::vector<std::pair<const char*, std::string>> more = {
      {"Reference time", f.referenceTime ? UtcText(*f.referenceTime) : "never"},
      {"Root delay", StrPrintf("%.6f seconds", f.rootDelay)},
      {"Root dispersion", StrPrintf("%.6f seconds", f.rootDispersion)},
      {"Last check", f.lastCheck ? UtcText(*f.lastCheck) : "never"},
      {"Last offset", f.lastCheck ? StrPrintf("%+.9f seconds", f.lastOffset) : "-"},
      {"RMS offset", f.rmsOffset ? StrPrintf("%.9f seconds", *f.rmsOffset) : "-"},
      {"Uncertainty", f.lastCheck ? StrPrintf("%.9f seconds", f.uncertainty) : "-"},
      {"Frequency", StrPrintf("%+.3f ppm", f.frequencyPpm)},
      {"Skew", f.skewPpm ? StrPrintf("%.3f ppm", *f.skewPpm) : "-"},
      {"Clock setting", CanText(f.clockSetting, f.clockSettingWhyNot)},
      {"Freq. correction", CanText(f.frequencyCorrection, f.frequencyCorrectionWhyNot)},
      {"Port 123", f.portServed ? "served" : "not served (" + f.portWhyNot + ")"},
      {"Last step", f.lastStep ? UtcText(*f.lastStep) : "never"},
      {"Last step size", f.lastStep ? StrPrintf("%+.6f seconds", f.lastStepSize) : "-"},
      {"Keys", StrPrintf("%zu", f.keys)},
      {"Requests served", Count(f.served)},
      {"Served with key", Count(f.servedWithKey)},
      {"Crypto-NAKs", Count(f.cryptoNaks)},
  };
  lines.insert(lines.end(), more.begin(), more.end());
  // The refused and rate-limited counts appear only when their optionals hold a value. The client
  // count always ends the report.
  if (f.refused) lines.emplace_back("Requests refused", Count(*f.refused));
  if (f.rateLimited) lines.emplace_back("Rate limited", Count(*f.rateLimited));
  lines.emplace_back("Clients last hour", ClientsText(f));
  std::string text;
  // Names are padded to 17 columns, the length of the longest name ("Clients last hour"), so every
  // colon lines up.
  for (const auto& [name, value] : lines) text += StrPrintf("%-17s : %s\n", name, value.c_str());
  return text;
}

std::string StatusReportJson(const StatusFacts& f) {
  // Every key is always written, in a fixed order, so scripts can rely on each one being present.
  // Absent optionals, empty device, fix and why-not texts, non-finite numbers and the why-not
  // texts of flags that hold all become null.
  const auto optionalCount = [](const std::optional<uint64_t>& n) { return n ? Count(*n) : "null"; };
  std::string j = "{";
  j += "\"version\":" + JsonString(f.version);
  j += ",\"mode\":" + JsonString(f.mode);
  j += ",\"source\":" + JsonString(f.source);
  j += ",\"device\":" + JsonText(f.device);
  j += ",\"line_speed\":" + (f.lineSpeed != 0 ? StrPrintf("%u", static_cast<unsigned>(f.lineSpeed)) : "null");
  j += ",\"speed_hunting\":" + JsonBool(f.speedHunting);
  j += ",\"fix\":" + JsonText(f.fix);
  j += ",\"satellites\":" + (f.satellites ? StrPrintf("%d", *f.satellites) : "null");
  j += ",\"stratum\":" + StrPrintf("%d", f.stratum);
  j += ",\"reference_id\":" + JsonString(f.referenceId);
  j += ",\"leap\":" + StrPrintf("%d", f.leap);
  j += ",\"leap_status\":" + JsonString(LeapText(f.leap));
  j += ",\"synchronised\":" + JsonBool(f.synchronised);
  // Both why-not fields are null while synchronised, even if their texts are set.
  j += ",\"not_synchronised_code\":" + (f.synchronised ? "null" : JsonText(f.notSynchronisedCode));
  j += ",\"not_synchronised_reason\":" + (f.synchronised ? "null" : JsonText(f.notSynchronisedReason));
  j += ",\"reference_time\":" + (f.referenceTime ? JsonString(UtcText(*f.referenceTime)) : "null");
  j += ",\"root_delay\":" + JsonNumber(f.rootDelay);
  j += ",\"root_dispersion\":" + JsonNumber(f.rootDispersion);
  j += ",\"last_check\":" + (f.lastCheck ? JsonString(UtcText(*f.lastCheck)) : "null");
  j += ",\"last_offset\":" + (f.lastCheck ? JsonNumber(f.lastOffset) : "null");
  j += ",\"rms_offset\":" + JsonOptional(f.rmsOffset);
  j += ",\"uncertainty\":" + (f.lastCheck ? JsonNumber(f.uncertainty) : "null");
  j += ",\"frequency_ppm\":" + JsonNumber(f.frequencyPpm, "%.6f");
  j += ",\"skew_ppm\":" + JsonOptional(f.skewPpm, "%.6f");
  j += ",\"clock_setting\":" + JsonBool(f.clockSetting);
  j += ",\"clock_setting_why_not\":" + (f.clockSetting ? "null" : JsonText(f.clockSettingWhyNot));
  j += ",\"frequency_correction\":" + JsonBool(f.frequencyCorrection);
  j += ",\"frequency_correction_why_not\":" +
       (f.frequencyCorrection ? "null" : JsonText(f.frequencyCorrectionWhyNot));
  j += ",\"port_123_served\":" + JsonBool(f.portServed);
  j += ",\"port_123_why_not\":" + (f.portServed ? "null" : JsonText(f.portWhyNot));
  j += ",\"last_step\":" + (f.lastStep ? JsonString(UtcText(*f.lastStep)) : "null");
  j += ",\"last_step_size\":" + (f.lastStep ? JsonNumber(f.lastStepSize) : "null");
  j += ",\"keys\":" + StrPrintf("%zu", f.keys);
  j += ",\"requests_served\":" + Count(f.served);
  j += ",\"served_with_key\":" + Count(f.servedWithKey);
  j += ",\"crypto_naks\":" + Count(f.cryptoNaks);
  j += ",\"requests_refused\":" + optionalCount(f.refused);
  j += ",\"rate_limited\":" + optionalCount(f.rateLimited);
  j += ",\"clients_last_hour\":" + StrPrintf("%zu", f.clientsLastHour);
  j += ",\"clients_at_least\":" + std::string(f.clientsAtLeast ? "true" : "false");
  // The object ends with a newline, as the text reports do.
  return j + "}\n";
}

std::string SourcesReportText(const StatusFacts& f) {
  std::string text = StrPrintf("%-16s %5s %4s %6s %10s %9s %9s %9s\n", "Source", "NP", "NR", "Span",
                               "Frequency", "Freq Skew", "Offset", "Std Dev");
  text += std::string(74, '=') + "\n";
  // With no sources the table still has its header and rule, then one line saying there are no
  // measurements.
  if (f.sources.empty()) return text + "No measurements since the clock was last set.\n";
  for (const MeasurementStats& s : f.sources) {
    // Frequency and skew show as "-" when unknown. The offset is printed with its sign and the
    // standard deviation without.
    text += StrPrintf("%-16s %5zu %4zu %6s %10s %9s %9s %9s\n", SourceName(f, s.source).c_str(),
                      s.points, s.runs, SpanText(s.span).c_str(),
                      s.frequencyPpm ? StrPrintf("%+.3f", *s.frequencyPpm).c_str() : "-",
                      s.skewPpm ? StrPrintf("%.3f", *s.skewPpm).c_str() : "-",
                      ShortTime(s.offset, true).c_str(), ShortTime(s.stdDev, false).c_str());
  }
  return text;
}

std::string SourcesReportJson(const StatusFacts& f) {
  std::string j = "{\"sources\":[";
  for (size_t i = 0; i < f.sources.size(); ++i) {
    const MeasurementStats& s = f.sources[i];
    // A comma goes before every element but the first. No sources gives {"sources":[]}.
    if (i > 0) j += ",";
    j += "{\"name\":" + JsonString(SourceName(f, s.source));
    j += ",\"kind\":" + JsonString(SourceCode(s.source));
    j += StrPrintf(",\"points\":%zu,\"runs\":%zu", s.points, s.runs);
    j += ",\"span\":" + JsonNumber(s.span, "%.3f");
    j += ",\"frequency_ppm\":" + JsonOptional(s.frequencyPpm, "%.6f");
    j += ",\"skew_ppm\":" + JsonOptional(s.skewPpm, "%.6f");
    j += ",\"offset\":" + JsonNumber(s.offset);
    j += ",\"std_dev\":" + JsonNumber(s.stdDev);
    j += ",\"rms_offset\":" + JsonNumber(s.rmsOffset);
    j += ",\"newest\":" + JsonString(UtcText(s.newestTime - s.newestError));
    j += "}";
  }
  return j + "]}\n";
}

std::string ServiceStatusLine(const StatusFacts& f, bool withOffset) {
  std::string line;
  if (f.synchronised) {
    // The offset part (", offset +0.000123 s") is added only when asked for and after a check has
    // happened. Leaving it out keeps the line unchanged while the state stays the same.
    line = "Synchronised to " + f.source + StrPrintf(", stratum %d", f.stratum);
    if (withOffset && f.lastCheck) line += StrPrintf(", offset %+.6f s", f.lastOffset);
  } else {
    line = "Not synchronised: " + f.notSynchronisedReason;
  }
  // The port note is added in either state.
  if (!f.portServed) line += "; port 123 not served (" + f.portWhyNot + ")";
  return line;
}

std::string StatusAnswer(const StatusFacts& facts, const StatusRequest& request) {
  // The sources flag takes priority over the default status report; json then picks the form of
  // whichever report is chosen.
  if (request.sources) return request.json ? SourcesReportJson(facts) : SourcesReportText(facts);
  return request.json ? StatusReportJson(facts) : StatusReportText(facts);
}
