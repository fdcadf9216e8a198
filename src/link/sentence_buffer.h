#pragma once
#include <string>
#include <string_view>

// The complete lines waiting for the dispatcher: a 1024-byte text (1023
// characters and the terminator). A record that does not fit is dropped whole,
// so the text always ends on a record boundary.
// Records begin with one of these: '$' a text sentence, '#' a line decoded
// from a binary frame, '=' a received line that begins so (no sentence).
constexpr std::string_view kRecordStarts = "$#=";

// Where the record that begins at `start` ends: where the next one begins,
// or the end of the text. A text sentence runs to its line end, so a '$',
// '#' or '=' inside it (as in "ANTSTATUS=OK") starts nothing; without a line
// end it runs to the next '$' after its leading ones ("$$GNRMC" is one
// name). Lines decoded from frames have no line end and run to the next
// record start.
size_t RecordEnd(std::string_view text, size_t start);

class SentenceBuffer {
 public:
  static constexpr size_t kCapacity = 1024;
  // Appends the record when it fits; returns false (and keeps the text as it
  // was) when it does not.
  bool Append(std::string_view record);
  const std::string& Text() const { return text_; }
  bool Empty() const { return text_.empty(); }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};
