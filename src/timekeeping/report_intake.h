#pragma once
#include <string_view>

#include "timekeeping/receiver_time_state.h"
#include "timekeeping/sentence_report.h"
#include "timekeeping/time_keeping_links.h"

// What a sentence's report means for the connection: the second it starts
// or belongs to, its time and date, its fix, and the texts shown. The one
// place that takes what the decoders read.
void TakeReport(ReceiverTimeState& st, const TimeKeepingLinks& links, const SentenceReport& report);

// Decodes one sentence by the table and takes its report; an unknown
// sentence, or one with too few fields, changes nothing.
void TakeSentence(ReceiverTimeState& st, const TimeKeepingLinks& links, std::string_view name,
                  std::string_view body);
