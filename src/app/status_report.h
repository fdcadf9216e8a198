#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/status_request.h"
#include "timekeeping/measurement_stats.h"

// What a running Quor tells `quor --status`: plain facts, gathered by the
// composition root (status_facts.h) and written out here.
struct StatusFacts {
  std::string version;
  std::string mode;    // "offline", "receiver" or "network"
  std::string source;  // where the time served comes from, in words
  // The receiver's device and line speed (0: not known), or the server.
  std::string device;
  uint32_t lineSpeed = 0;
  bool speedHunting = false;  // the speed is being looked for: the one tried now
  // The receiver's fix in words and its satellites as it reports them
  // (empty / nullopt: no receiver, or none told).
  std::string fix;
  std::optional<int> satellites;
  int stratum = 16;
  std::string referenceId;  // as text: a code ("GPS", "LOCL") or an address
  int leap = 3;             // the leap indicator served (3: not synchronised)
  bool synchronised = false;  // the PC clock is on its source
  // Why not, when not: a short code for scripts and the words.
  std::string notSynchronisedCode;
  std::string notSynchronisedReason;
  double rootDelay = 0;       // seconds
  double rootDispersion = 0;  // seconds
  // The source's time at the newest measurement of the PC clock (NTP
  // seconds; nullopt: none in the last hour).
  std::optional<double> referenceTime;
  // The last check of the PC clock against its source (NTP seconds; nullopt:
  // none yet), with the offset found (PC minus source) and its uncertainty.
  std::optional<double> lastCheck;
  double lastOffset = 0;
  double uncertainty = 0;
  // Of the newest source's measurements since the last step: the root mean
  // square of their errors (s) and the standard error of the clock's
  // frequency against it (ppm).
  std::optional<double> rmsOffset;
  std::optional<double> skewPpm;
  double frequencyPpm = 0;  // the frequency correction in force
  // Whether the clock may be set (stepped) and its frequency corrected, and
  // why not, in words.
  bool clockSetting = true;
  std::string clockSettingWhyNot;
  bool frequencyCorrection = true;
  std::string frequencyCorrectionWhyNot;
  // Whether port 123 is served, and why not.
  bool portServed = false;
  std::string portWhyNot;
  // The last setting of the PC clock (NTP seconds) and how far it moved.
  std::optional<double> lastStep;
  double lastStepSize = 0;
  size_t keys = 0;  // shared keys held
  uint64_t served = 0;
  uint64_t servedWithKey = 0;
  uint64_t cryptoNaks = 0;
  std::optional<uint64_t> refused;      // by the access rules (`NtpAllow`)
  std::optional<uint64_t> rateLimited;  // by the rate limiter (kissed or dropped)
  size_t clientsLastHour = 0;
  bool clientsAtLeast = false;  // the count is a lower bound (table full)
  // The measurements by source since the last step (`quor --status --sources`).
  std::vector<MeasurementStats> sources;
  std::string serverName;  // the server a kServer source is
};

// One fact a line, "Name : value", in the manner of `chronyc tracking`.
std::string StatusReportText(const StatusFacts& facts);
// The same facts as one JSON object, for scripts.
std::string StatusReportJson(const StatusFacts& facts);

// The measurements of each source as a table, in the manner of `chronyc
// sourcestats`, and as JSON.
std::string SourcesReportText(const StatusFacts& facts);
std::string SourcesReportJson(const StatusFacts& facts);

// The synchronisation state in one line, for the service manager's status;
// without the offset, it changes only when the state does.
std::string ServiceStatusLine(const StatusFacts& facts, bool withOffset = true);

// The answer to a request from the facts.
std::string StatusAnswer(const StatusFacts& facts, const StatusRequest& request);
