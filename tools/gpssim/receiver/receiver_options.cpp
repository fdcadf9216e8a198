/*
 * Maps each receiver model to its command-line name through one table, in both directions, so
 * parsing and printing use the same spelling.
 */
#include "receiver/receiver_options.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<ReceiverModel, std::string_view>, 7> kNames = {{
    {ReceiverModel::JupiterNmea, "jupiter-nmea"},
    {ReceiverModel::JupiterBinary, "jupiter-binary"},
    {ReceiverModel::Gt77, "gt77"},
    {ReceiverModel::Cca370h, "cca370h"},
    {ReceiverModel::Garmin, "garmin"},
    {ReceiverModel::MultiGnss, "gnss"},
    {ReceiverModel::Modem, "modem"},
}};

}  // namespace

// A linear, exact and case-sensitive match; an unknown name gives nothing.
std::optional<ReceiverModel> ParseReceiverModel(std::string_view name) {
  for (const auto& [model, text] : kNames)
    if (text == name) return model;
  return std::nullopt;
}

std::string_view ReceiverModelName(ReceiverModel model) {
  for (const auto& [m, text] : kNames)
    if (m == model) return text;
  // A model missing from the table gives an empty name.
  return {};
}
