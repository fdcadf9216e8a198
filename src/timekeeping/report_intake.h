#pragma once
#include <string_view>

#include "timekeeping/sentence_report.h"

class TimeKeeper;

// What a sentence's report means for the connection: the second it starts
// or belongs to, its time and date, its fix, and the texts shown. The one
// place that takes what the decoders read.
void TakeReport(TimeKeeper& tk, const SentenceReport& report);

// Decodes one sentence by the table and takes its report; an unknown
// sentence, or one with too few fields, changes nothing.
void TakeSentence(TimeKeeper& tk, std::string_view name, std::string_view body);
