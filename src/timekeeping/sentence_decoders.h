#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include "timekeeping/sentence_report.h"

// The sentences Quor reads, as a table: a name, the fields a sentence must
// have to be read at all, and a decoder that says what it read. NMEA
// sentences are found by their type whatever their two-letter talker (GP,
// GN, GL, GA, GB, BD, GQ, GI, IN, ...); a name that begins "$$" is read as
// with one '$'. Decoders only read: what a report means for the second is
// decided by the time keeping.

// A sentence's name as the table knows it: "$$GNRMC" -> "$GNRMC".
std::string_view NormalisedName(std::string_view name);

// The NMEA type of "$ttXXX" (any two capital letters as talker), or empty.
std::string_view NmeaType(std::string_view name);

// The report of the sentence `name` ("$GPGGA", "$PFEC", "#1108", ...) with
// the text after its name's comma, or nothing when the table does not know
// the name or the sentence has too few fields.
std::optional<SentenceReport> DecodeSentence(std::string_view name, std::string_view body);
