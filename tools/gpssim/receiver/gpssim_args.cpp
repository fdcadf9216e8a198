/*
 * Turns the simulator's command line into GpssimArgs in one left-to-right pass, then checks that
 * model options and replay options are not mixed. Flags set a field and continue. Every other
 * option takes the next argument as its value and checks its range, and the first unknown option
 * or bad value stops parsing with a one-line message. Help and version return before the mode
 * checks, so they are accepted together with any other options.
 */
#include "receiver/gpssim_args.h"

#include <charconv>
#include <cmath>

namespace {

// The whole text must be consumed, so "1.5x" or " 3" fail; for floating types, infinities and NaN
// are also refused. On failure `value` is left as it was.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  T parsed{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(parsed)) return false;
  }
  value = parsed;
  return true;
}

}  // namespace

std::string GpssimUsage() {
  return "usage: gpssim --receiver jupiter-nmea|jupiter-binary|gt77|cca370h|garmin|gnss|modem\n"
         "              [--offset SECONDS] [--baud N] [--link PATH] [--no-fix]\n"
         "              [--seconds N] [--verbose] [--lat DEG] [--lon DEG]\n"
         "              [--height M] [--geoid M] [--satellites N] [--tokyo-datum] [--gsv]\n"
         "       gpssim --replay CAPTURE [--delay MS] [--label-offset N] [--busy-line]\n"
         "              [--loop] [--offset SECONDS] [--baud N] [--link PATH]\n"
         "              [--seconds N] [--verbose]\n"
         "       gpssim --help | --version\n";
}

std::optional<GpssimArgs> ParseGpssimArgs(const std::vector<std::string_view>& args,
                                          std::string& error) {
  GpssimArgs out;
  bool haveReceiver = false;
  // The last option seen of each group is kept, only to name it in the message.
  std::string modelOption, replayOption;  // one of each kind given, for the message
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i];
    // These group checks run before the flags below `continue`, so flags such as --no-fix are
    // recorded too; a value option is recorded even if its value is later refused.
    if (name == "--receiver" || name == "--no-fix" || name == "--tokyo-datum" || name == "--gsv" ||
        name == "--lat" || name == "--lon" || name == "--height" || name == "--geoid" ||
        name == "--satellites")
      modelOption = name;
    if (name == "--delay" || name == "--label-offset" || name == "--busy-line" || name == "--loop")
      replayOption = name;
    if (name == "-h" || name == "--help") { out.help = true; continue; }
    if (name == "--version") { out.version = true; continue; }
    if (name == "--no-fix") { out.generator.fix = false; continue; }
    if (name == "--verbose") { out.verbose = true; continue; }
    if (name == "--tokyo-datum") { out.generator.tokyoDatum = true; continue; }
    if (name == "--gsv") { out.generator.withGsv = true; continue; }
    if (name == "--busy-line") { out.busyLine = true; continue; }
    if (name == "--loop") { out.loop = true; continue; }
    // A value option as the last argument and an unknown flag both end up here, hence the shared
    // message.
    if (i + 1 >= args.size()) {
      error = "unknown option or missing value: " + std::string(name);
      return std::nullopt;
    }
    // Consuming the value here keeps it from being read as an option; in "--baud --loop" the
    // second word is taken as the baud and fails to parse.
    const std::string_view value = args[++i];
    bool ok = true;
    if (name == "--receiver") {
      const auto model = ParseReceiverModel(value);
      ok = model.has_value();
      if (ok) out.generator.model = *model;
      // Only the last --receiver counts, since a later one overwrites both the model and this
      // flag.
      haveReceiver = ok;
    } else if (name == "--offset") {
      ok = ParseNumber(value, out.offset) && std::fabs(out.offset) < 1e9;
    } else if (name == "--baud") {
      // Parsed as an int, so "9600.0" is refused.
      ok = ParseNumber(value, out.baud) && out.baud >= 300 && out.baud <= 1000000;
    } else if (name == "--link") {
      out.link = std::string(value);
      ok = !out.link.empty();
    } else if (name == "--seconds") {
      // Zero is allowed and means run until a signal.
      ok = ParseNumber(value, out.seconds) && out.seconds >= 0;
    } else if (name == "--lat") {
      ok = ParseNumber(value, out.generator.latitudeDeg) &&
           std::fabs(out.generator.latitudeDeg) <= 90;
    } else if (name == "--lon") {
      ok = ParseNumber(value, out.generator.longitudeDeg) &&
           std::fabs(out.generator.longitudeDeg) <= 180;
    } else if (name == "--height") {
      ok = ParseNumber(value, out.generator.heightMsl) &&
           std::fabs(out.generator.heightMsl) < 100000;
    } else if (name == "--geoid") {
      ok = ParseNumber(value, out.generator.geoidSeparation) &&
           std::fabs(out.generator.geoidSeparation) < 300;
    } else if (name == "--replay") {
      out.replay = std::string(value);
      ok = !out.replay.empty();
    } else if (name == "--delay") {
      ok = ParseNumber(value, out.delayMs) && out.delayMs >= 0 && out.delayMs <= 10000;
    } else if (name == "--label-offset") {
      // Whole seconds only, from -10 to 10.
      ok = ParseNumber(value, out.labelOffset) && out.labelOffset >= -10 && out.labelOffset <= 10;
    } else if (name == "--satellites") {
      ok = ParseNumber(value, out.generator.satellites) && out.generator.satellites >= 0 &&
           out.generator.satellites <= 12;
    } else {
      error = "unknown option: " + std::string(name);
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value for " + std::string(name) + ": " + std::string(value);
      return std::nullopt;
    }
  }
  if (out.help || out.version) return out;
  // These checks run after the loop, so the order of the options on the line does not matter.
  if (!out.replay.empty() && !modelOption.empty()) {
    error = modelOption + " is not for --replay";
    return std::nullopt;
  }
  if (out.replay.empty() && !replayOption.empty()) {
    error = replayOption + " needs --replay";
    return std::nullopt;
  }
  if (!haveReceiver && out.replay.empty()) {
    error = "--receiver is required (or --replay)";
    return std::nullopt;
  }
  return out;
}
