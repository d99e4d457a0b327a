#include "core/text_search.hpp"

#include <vector>

#include "core/byte_scan.hpp"
#include "core/line_ends.hpp"

namespace corvalith {

namespace {

constexpr size_t npos = std::string_view::npos;

// How often a byte turns up in mail, roughly: 0 seldom, 3 everywhere. Only
// the order matters, to pick the byte whose scan stops least often.
int Commonness(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '\n' || c == '\r') return 3;
  if ((c >= 'A' && c <= 'Z') || c == '-' || c == '+' || c == '/' || c == '=' || c == '.' || c == ',' || c == '\t') {
    return 2;
  }
  return c >= 0x20 ? 1 : 0;
}

size_t RarestByte(std::string_view pattern) {
  size_t rarest = 0;
  for (size_t i = 1; i < pattern.size(); ++i) {
    if (Commonness(static_cast<unsigned char>(pattern[i])) < Commonness(static_cast<unsigned char>(pattern[rarest]))) {
      rarest = i;
    }
  }
  return rarest;
}

// border[q] is the length of the longest proper prefix of the pattern's
// first q + 1 characters that is also a suffix of them.
std::vector<size_t> Borders(std::string_view pattern) {
  std::vector<size_t> border(pattern.size(), 0);
  for (size_t i = 1, q = 0; i < pattern.size(); ++i) {
    while (q > 0 && pattern[i] != pattern[q]) q = border[q - 1];
    if (pattern[i] == pattern[q]) ++q;
    border[i] = q;
  }
  return border;
}

// Knuth-Morris-Pratt from `from`. With nothing matched, it skips to the next
// byte that can begin an occurrence; with the pattern's leading run of one
// byte matched (the "--" of a delimiter), it skips a longer run of that byte
// in the text, which leaves it where it is. `AsRead` reads a CR LF pair as
// '\n'.
template <bool AsRead>
size_t Scan(std::string_view bytes, std::string_view pattern, size_t from) {
  const std::vector<size_t> border = Borders(pattern);
  const size_t m = pattern.size();
  // A pattern that begins with a line end can begin at a CR or an LF.
  const bool canSkip = !AsRead || (pattern[0] != '\n' && pattern[0] != '\r');
  const char lead = pattern[0];
  const size_t run = canSkip ? FindOtherThan(pattern, 0, lead) : npos;
  size_t matched = 0;
  for (size_t at = from; at < bytes.size();) {
    if (matched == 0 && canSkip) {
      at = FindByte(bytes, at, lead);
      if (at == npos) return npos;
    } else if (matched == run && bytes[at] == lead) {
      at = FindOtherThan(bytes, at, lead);
      if (at == npos) return npos;
    }
    size_t width = 1;
    const char c = AsRead ? line_ends::CharacterAt(bytes, at, &width) : bytes[at];
    while (matched > 0 && pattern[matched] != c) matched = border[matched - 1];
    if (pattern[matched] == c) ++matched;
    at += width;
    if (matched == m) {
      if (!AsRead) return at - m;
      for (size_t i = 0; i < m; ++i) at = line_ends::CharacterBefore(bytes, at);
      return at;
    }
  }
  return npos;
}

// How many characters of `pattern` the bytes from `at` read as.
template <bool AsRead>
size_t MatchedLength(std::string_view bytes, size_t at, std::string_view pattern) {
  size_t matched = 0;
  for (; matched < pattern.size() && at < bytes.size(); ++matched) {
    size_t width = 1;
    const char c = AsRead ? line_ends::CharacterAt(bytes, at, &width) : bytes[at];
    if (c != pattern[matched]) break;
    at += width;
  }
  return matched;
}

// Where an occurrence whose character `index` stands at `at` begins, or npos
// when it would begin before `from`.
template <bool AsRead>
size_t StartFor(std::string_view bytes, size_t at, size_t index, size_t from) {
  if (!AsRead) return at >= from + index ? at - index : npos;
  for (; index > 0; --index) {
    if (at <= from) return npos;
    at = line_ends::CharacterBefore(bytes, at);
  }
  return at >= from ? at : npos;
}

template <bool AsRead>
size_t Find(std::string_view bytes, std::string_view pattern, size_t from) {
  if (pattern.empty()) return from <= bytes.size() ? from : npos;
  if (from >= bytes.size()) return npos;
  // The candidates come from the rarest byte that stands for itself: a line
  // end of the pattern may be a pair in the bytes.
  size_t index = RarestByte(pattern);
  if (AsRead && (pattern[index] == '\n' || pattern[index] == '\r')) index = 0;
  const char rare = pattern[index];
  if (AsRead && (rare == '\n' || rare == '\r')) return Scan<AsRead>(bytes, pattern, from);

  // Verifying the candidates may cost at most about twice the bytes they
  // cover; beyond that the rest of the search is left to Scan.
  size_t work = 0;
  for (size_t at = from + index;;) {
    at = FindByte(bytes, at, rare);
    if (at == npos) return npos;
    const size_t start = StartFor<AsRead>(bytes, at, index, from);
    ++at;
    if (start == npos) continue;
    const size_t matched = MatchedLength<AsRead>(bytes, start, pattern);
    if (matched == pattern.size()) return start;
    work += matched + 1;
    if (work > 2 * (at - from) + 64) return Scan<AsRead>(bytes, pattern, start + 1);
  }
}

}  // namespace

size_t FindText(std::string_view bytes, std::string_view pattern, size_t from) {
  return Find<false>(bytes, pattern, from);
}

size_t FindTextAsRead(std::string_view bytes, std::string_view pattern, size_t from) {
  return Find<true>(bytes, pattern, from);
}

}  // namespace corvalith
