#include "core/text_search.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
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

// The places in `pattern` of its distinct bytes, the rarest first; with
// `asRead`, a line end is left out, as it may be a pair in the bytes.
std::vector<size_t> RareBytes(std::string_view pattern, bool asRead) {
  std::vector<size_t> places;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (asRead && (pattern[i] == '\n' || pattern[i] == '\r')) continue;
    if (FindByte(pattern.substr(0, i), 0, pattern[i]) == npos) places.push_back(i);
  }
  std::stable_sort(places.begin(), places.end(), [pattern](size_t a, size_t b) {
    return Commonness(static_cast<unsigned char>(pattern[a])) < Commonness(static_cast<unsigned char>(pattern[b]));
  });
  return places;
}

// The pattern's `width` bytes (1 to 8) from `at`, in the low bytes of a
// word loaded little-endian; fewer than 8 are the pattern's last.
uint64_t PatternWord(std::string_view pattern, size_t at, size_t width) {
  uint64_t word = 0;
  if (width == 8) {
    std::memcpy(&word, pattern.data() + at, 8);
  } else if (pattern.size() >= 8) {
    std::memcpy(&word, pattern.data() + pattern.size() - 8, 8);
    word >>= 8 * (8 - width);
  } else {
    for (size_t i = width; i-- > 0;) word = word << 8 | static_cast<unsigned char>(pattern[at + i]);
  }
  return word;
}

// How many bytes from `at` on equal the pattern's from `q` on, up to the
// pattern's end, compared a word at a time (the first differing byte of a
// word is the lowest of their difference: the words are loaded
// little-endian); near the end of the text the last few bytes are left to
// the caller. As read, a pattern may be compared so only when it holds no
// CR: then equal bytes hold no CR either, no pair, and read as they stand.
size_t SameBytes(std::string_view bytes, size_t at, std::string_view pattern, size_t q) {
  size_t same = 0;
  while (q + same < pattern.size() && at + same + 8 <= bytes.size()) {
    const size_t width = std::min<size_t>(8, pattern.size() - q - same);
    uint64_t a;
    std::memcpy(&a, bytes.data() + at + same, 8);
    const uint64_t b = PatternWord(pattern, q + same, width);
    const uint64_t differ = (a ^ b) & (width == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1);
    if (differ != 0) return same + static_cast<size_t>(__builtin_ctzll(differ)) / 8;
    same += width;
  }
  return same;
}

bool WordsComparable(std::string_view pattern, bool asRead) { return !asRead || FindByte(pattern, 0, '\r') == npos; }

// A pattern without CR as the bytes may spell it: its line feeds are the
// only characters with two spellings, a pair or a lone LF. Form 0 spells
// each as a pair, form 1 as a lone LF (the pattern itself); a stretch of
// bytes that equals a form's bytes reads as the pattern's characters, so a
// partial match goes on a word at a time in the spelling the bytes use, and
// turns to the other one where they change. Without it a delimiter that
// holds line feeds is compared a character at a time, which a body of
// near copies of it makes the whole cost of a search.
class Spellings {
 public:
  explicit Spellings(std::string_view pattern) {
    for (int f = 0; f < 2; ++f) {
      std::string& bytes = form_[f];
      for (char c : pattern) {
        start_[f].push_back(bytes.size());
        if (c == '\n' && f == 0) bytes += '\r';
        bytes += c;
      }
      start_[f].push_back(bytes.size());
      // The character each byte belongs to.
      for (size_t q = 0; q < pattern.size(); ++q) {
        for (size_t b = start_[f][q]; b < start_[f][q + 1]; ++b) owner_[f].push_back(q);
      }
      owner_[f].push_back(pattern.size());
    }
    pattern_ = pattern;
  }

  // How many characters of the pattern from `q` on the bytes from `*at` read
  // as, up to the first that differs or the last few bytes of the text;
  // `*at` moves past those that do.
  size_t Same(std::string_view bytes, size_t* at, size_t q) const {
    const size_t m = pattern_.size();
    int f = 0;
    while (q < m) {
      const size_t from = start_[f][q];
      const size_t reached = owner_[f][from + SameBytes(bytes, *at, form_[f], from)];
      *at += start_[f][reached] - from;  // only whole characters count
      q = reached;
      if (q == m || pattern_[q] != '\n') break;
      const size_t other = f == 0 ? 1 : 2;  // the other spelling's length
      if (*at + other > bytes.size()) break;
      if (f == 0 ? bytes[*at] != '\n' : !line_ends::IsPairAt(bytes, *at)) break;
      *at += other;
      ++q;
      f = 1 - f;
    }
    return q;
  }

 private:
  std::string_view pattern_;
  std::string form_[2];
  std::vector<size_t> start_[2];  // where each character starts in the form, and the form's end
  std::vector<size_t> owner_[2];  // the character of each byte of the form, and the count after the end
};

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

// Goes on with a partial match of `q` characters ending before `*at`, a
// word at a time: as read through `spellings` when given, else byte for
// byte. The characters matched; `*at` moves past them.
size_t Extend(std::string_view bytes, size_t* at, std::string_view pattern, size_t q, const Spellings* spellings) {
  if (spellings != nullptr) return spellings->Same(bytes, at, q);
  const size_t same = SameBytes(bytes, *at, pattern, q);
  *at += same;
  return q + same;
}

// Knuth-Morris-Pratt from `from`. With nothing matched, it skips to the next
// byte that can begin an occurrence; with the pattern's leading run of one
// byte matched (the "--" of a delimiter), it skips a longer run of that byte
// in the text, which leaves it where it is. `AsRead` reads a CR LF pair as
// '\n'.
template <bool AsRead>
size_t Scan(std::string_view bytes, std::string_view pattern, size_t from, const Spellings* spellings) {
  const std::vector<size_t> border = Borders(pattern);
  const size_t m = pattern.size();
  // A pattern that begins with a line end can begin at a CR or an LF.
  const bool canSkip = !AsRead || (pattern[0] != '\n' && pattern[0] != '\r');
  const char lead = pattern[0];
  const size_t run = canSkip ? FindOtherThan(pattern, 0, lead) : npos;
  const bool words = WordsComparable(pattern, AsRead);
  size_t matched = 0;
  for (size_t at = from; at < bytes.size();) {
    if (matched == 0 && canSkip) {
      // The next few bytes are looked at here: a scan started for each
      // short line would cost more than the line.
      for (size_t stop = std::min(bytes.size(), at + 8); at < stop && bytes[at] != lead;) ++at;
      if (at == bytes.size()) return npos;
      if (bytes[at] != lead) at = FindByte(bytes, at, lead);
      if (at == npos) return npos;
    } else if (matched == run && bytes[at] == lead) {
      at = FindOtherThan(bytes, at, lead);
      if (at == npos) return npos;
    }
    size_t width = 1;
    const char c = AsRead ? line_ends::CharacterAt(bytes, at, &width) : bytes[at];
    while (matched > 0 && pattern[matched] != c) matched = border[matched - 1];
    at += width;
    // A partial match goes on a word at a time.
    if (pattern[matched] == c && ++matched < m && words) matched = Extend(bytes, &at, pattern, matched, spellings);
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
size_t MatchedLength(std::string_view bytes, size_t at, std::string_view pattern, const Spellings* spellings) {
  size_t matched = 0;
  if (WordsComparable(pattern, AsRead)) matched = Extend(bytes, &at, pattern, 0, spellings);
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

// The candidates for occurrences of `pattern` from `from` on: the places
// of its byte `index` in `bytes`, each compared in full. Gives up when they
// cost more than the bytes they cover, each counting as much as
// a stretch of scanned bytes besides what it compares (a scan restarted at
// every byte is slow too): then `*from` is where the search must go on.
template <bool AsRead>
size_t FindByCandidates(std::string_view bytes, std::string_view pattern, const Spellings* spellings, size_t index,
                        size_t* from, bool* gaveUp) {
  constexpr size_t kCandidateCost = 32;
  const char rare = pattern[index];
  const size_t begin = *from;
  size_t work = 0;
  *gaveUp = false;
  for (size_t at = begin + index;;) {
    at = FindByte(bytes, at, rare);
    if (at == npos) return npos;
    const size_t start = StartFor<AsRead>(bytes, at, index, begin);
    ++at;
    if (start == npos) continue;
    const size_t matched = MatchedLength<AsRead>(bytes, start, pattern, spellings);
    if (matched == pattern.size()) return start;
    work += matched + kCandidateCost;
    if (work > at - begin + 64) {
      // Every occurrence from `begin` to `start` holds the byte at a place
      // looked at: there is none.
      *from = start + 1;
      *gaveUp = true;
      return npos;
    }
  }
}

// The pattern's bytes are tried in turn, the rarest first, each from where
// the one before gave up: a message made of some of them does not defeat
// the others, and as each try covers bytes of its own, all of them together
// stay linear. When all have given up, Scan takes the rest.
template <bool AsRead>
size_t Find(std::string_view bytes, std::string_view pattern, size_t from) {
  if (pattern.empty()) return from <= bytes.size() ? from : npos;
  if (from >= bytes.size()) return npos;
  std::optional<Spellings> spellings;
  if (AsRead && WordsComparable(pattern, AsRead)) spellings.emplace(pattern);
  const Spellings* asRead = spellings ? &*spellings : nullptr;
  for (size_t index : RareBytes(pattern, AsRead)) {
    bool gaveUp = false;
    size_t found = FindByCandidates<AsRead>(bytes, pattern, asRead, index, &from, &gaveUp);
    if (!gaveUp) return found;
    if (from >= bytes.size()) return npos;
  }
  return Scan<AsRead>(bytes, pattern, from, asRead);
}

}  // namespace

size_t FindText(std::string_view bytes, std::string_view pattern, size_t from) {
  return Find<false>(bytes, pattern, from);
}

size_t FindTextAsRead(std::string_view bytes, std::string_view pattern, size_t from) {
  return Find<true>(bytes, pattern, from);
}

}  // namespace corvalith
