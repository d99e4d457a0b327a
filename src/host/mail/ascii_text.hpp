// What the mail code asks of bytes as ASCII: the same word whatever its
// letters' case (field names, MIME types and parameters compare so), only
// ASCII, and the white space that folds a header line.
#pragma once

#include <string_view>

#include "core/ascii_case.hpp"

namespace corvalith::host {

// Whether `a` and `b` are the same apart from the case of ASCII letters.
inline bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(static_cast<unsigned char>(a[i])) != AsciiLower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

inline bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A space or a tab: what may stand around a header's values and begins a
// folded line.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace corvalith::host
