#pragma once
#include <span>
#include <string_view>

#include "link/text_burst.h"
#include "timekeeping/receiver_time_state.h"
#include "timekeeping/time_keeping_links.h"

// Walks the received text record by record, counts, and hands each
// recognised sentence to its parser; at each armed 1PPS edge's place among
// the records the second it ends is processed (HandleSecondEdge). A text
// sentence whose "*hh" checksum is present and wrong is dropped (and
// counted). `bursts` tells where each stretch of the text arrived (by the
// offset of its first record); a text without them is taken as arriving now.
// `edges`: the offsets (ascending) of the records each edge came before;
// the text's length for an edge after its last record.
void ProcessReceivedText(ReceiverTimeState& st, const TimeKeepingLinks& links, std::string_view text,
                         std::span<const TextBurst> bursts = {}, std::span<const size_t> edges = {});

// Whether a "$" sentence may be used: true when it carries no "*hh"
// checksum, or one that matches its characters between '$' (or "$$") and
// '*'.
bool NmeaChecksumAcceptable(std::string_view sentence);
