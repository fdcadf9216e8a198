/*
 * Collects received records into one bounded text and finds where each record in it ends, so a
 * reader can walk the text record by record.
 */
#include "link/sentence_buffer.h"

bool SentenceBuffer::Append(std::string_view record) {
  // One byte stays spare for the terminator: 1000 bytes held plus a 24-byte record makes 1024,
  // which is over 1023, so the record is refused.
  if (text_.size() + record.size() > kCapacity - 1) return false;
  text_.append(record);
  return true;
}

size_t RecordEnd(std::string_view text, size_t start) {
  size_t next = std::string_view::npos;
  if (start < text.size() && text[start] == '$') {
    size_t name = start;
    while (name < text.size() && text[name] == '$') ++name;
    const size_t lineEnd = text.find('\n', name);
    const size_t dollar = text.find('$', name);
    next = lineEnd != std::string_view::npos && lineEnd < dollar ? lineEnd + 1 : dollar;
    if (next != std::string_view::npos) next = text.find_first_of(kRecordStarts, next);
  } else {
    next = text.find_first_of(kRecordStarts, start + 1);
  }
  return next == std::string_view::npos ? text.size() : next;
}
