// The one rule for line ends in a message's bytes: a CR LF pair counts as
// one line feed, as text mode reads it; every other byte, a lone CR or LF
// included, counts as itself. The layout planner reads the bytes by it and
// the writer completes every other line feed to a pair by it, so the file
// that goes out reads as the one that came in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvalith::line_ends {

// Whether a CR LF pair starts at `at`.
inline bool IsPairAt(std::string_view bytes, size_t at) {
  return at + 1 < bytes.size() && bytes[at] == '\r' && bytes[at + 1] == '\n';
}

// Whether the LF at `at` ends a pair, so that it needs no CR of its own.
inline bool EndsPair(std::string_view bytes, size_t at) { return at > 0 && bytes[at - 1] == '\r'; }

// The character that starts at `at` (a pair reads as '\n'), and how many
// bytes it takes.
inline char CharacterAt(std::string_view bytes, size_t at, size_t* width) {
  *width = IsPairAt(bytes, at) ? 2 : 1;
  return *width == 2 ? '\n' : bytes[at];
}

// Where the character that ends just before `end` starts.
inline size_t CharacterBefore(std::string_view bytes, size_t end) {
  return end >= 2 && bytes[end - 1] == '\n' && bytes[end - 2] == '\r' ? end - 2 : end - 1;
}

// The bytes as text mode reads them: each pair one LF, every other byte as
// it is.
inline std::string AsText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t at = 0, width = 1; at < bytes.size(); at += width) text += CharacterAt(bytes, at, &width);
  return text;
}

}  // namespace corvalith::line_ends
