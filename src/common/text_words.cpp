/*
 * Splits a line into words as a "%s" scan does: NextWord moves a position the caller keeps past
 * blanks and one word, and Words repeats it until a word comes back empty.
 */
#include "common/text_words.h"

std::string_view NextWord(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  const size_t start = pos;
  while (pos < text.size() && !IsBlank(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  for (std::string_view word = NextWord(line, pos); !word.empty(); word = NextWord(line, pos)) {
    words.push_back(word);
  }
  return words;
}
