#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

// The white space of the C locale (blank, tab, line feed, vertical tab,
// form feed, carriage return), which separates the words of a line as a
// "%s" scan does.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The next word of `text` from `pos` on, blanks before it skipped; `pos`
// ends just past it. Empty when there is none.
std::string_view NextWord(std::string_view text, size_t& pos);

// The words of a line, in order.
std::vector<std::string_view> Words(std::string_view line);
