#include "core/text_search.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/page_end.hpp"

namespace corvalith {
namespace {

constexpr size_t npos = std::string_view::npos;

TEST(TextSearch, KnownAnswers) {
  struct Case {
    std::string bytes;
    std::string pattern;
    size_t from;
    size_t bytesAsTheyStand;  // FindText
    size_t asRead;            // FindTextAsRead
  };
  const std::string dashes(1000, '-');
  const Case cases[] = {
      {"xxboundary=\"a\"", "boundary=\"", 0, 2, 2},
      {"abc", "", 1, 1, 1},
      {"aaaa", "aa", 3, npos, npos},
      {"ab", "abc", 0, npos, npos},
      {"x--a\r\nb", "--a\nb", 0, npos, 1},
      {"--a\nb", "--a\nb", 0, 0, 0},
      {"--a\r\nb", "--a\r\nb", 0, 0, npos},    // the pair reads as one line feed
      {"--a\r\r\nb", "--a\r\nb", 0, npos, 0},  // a lone CR, then a pair
      {"-\r\n--\n\r\n", "--\n\n", 0, npos, 3},
      // A body of the delimiter's own first characters.
      {dashes, "--x\ny", 0, npos, npos},
      {dashes + "x\r\ny", "--x\ny", 0, npos, 998},
      {dashes + "x\ny", "--x\ny", 0, 998, 998},
      {dashes + "--", dashes + "--", 1, npos, npos},
      {"\"\"\"\"\"\"\"\"\"\"\"\"boundary=\"", "boundary=\"", 0, 12, 12},
      // Dense enough that the automaton takes over, and a mismatch that
      // must fall back from a border to the border of that border.
      {"--a--aaa---a--aa", "---aa", 0, npos, npos},
      // Long enough to be compared a word at a time: the pattern's lone CR
      // is not the CR of the bytes' pair.
      {"--abc\r\ndefghijklmn--", "--abc\r\ndefghijklmn", 0, 0, npos},
      {"x--abc\r\r\ndefghijklmn--", "--abc\r\ndefghijklmn", 0, npos, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(c.bytes, c.pattern, c.from), c.bytesAsTheyStand) << c.bytes.substr(0, 40) << " " << c.pattern;
    EXPECT_EQ(FindTextAsRead(c.bytes, c.pattern, c.from), c.asRead) << c.bytes.substr(0, 40) << " " << c.pattern;
  }
}

// The answers of the plain search restarted at every place.
size_t PlainFind(const std::string& bytes, const std::string& pattern, size_t from) {
  return bytes.find(pattern, from);
}

bool ReadsAs(const std::string& bytes, size_t at, const std::string& pattern) {
  for (char wanted : pattern) {
    if (at >= bytes.size()) return false;
    bool pair = at + 1 < bytes.size() && bytes[at] == '\r' && bytes[at + 1] == '\n';
    if ((pair ? '\n' : bytes[at]) != wanted) return false;
    at += pair ? 2 : 1;
  }
  return true;
}

size_t PlainFindAsRead(const std::string& bytes, const std::string& pattern, size_t from) {
  for (size_t at = from; at < bytes.size(); ++at) {
    bool insidePair = at > 0 && bytes[at] == '\n' && bytes[at - 1] == '\r';
    if (!insidePair && ReadsAs(bytes, at, pattern)) return at;
  }
  return npos;
}

// Texts of a few bytes, long enough and dense enough with near matches that
// the searches give up on their candidates and go on by the automaton.
TEST(TextSearch, AgreesWithThePlainSearch) {
  std::minstd_rand random(2026);
  const char alphabet[] = {'-', '-', '-', 'a', '\r', '\n'};
  auto text = [&](size_t length) {
    std::string made;
    for (size_t i = 0; i < length; ++i) made += alphabet[random() % sizeof alphabet];
    return made;
  };
  for (int round = 0; round < 4500; ++round) {
    // Every third pattern is long and the text made of its beginnings, so
    // that partial matches of every length are compared a word at a time.
    const bool longPattern = round % 3 == 2;
    const std::string pattern = "-" + text(longPattern ? 8 + random() % 24 : 1 + random() % 6);
    std::string bytes = text(random() % 600);
    if (longPattern) {
      for (bytes.clear(); bytes.size() < 400;)
        bytes += pattern.substr(0, random() % (pattern.size() + 1)) + text(random() % 3);
    }
    if (round % 2 == 0 && !bytes.empty()) bytes.insert(random() % bytes.size(), pattern);
    size_t from = bytes.empty() ? 0 : random() % bytes.size();
    if (from > 0 && bytes[from] == '\n' && bytes[from - 1] == '\r') ++from;
    ASSERT_EQ(FindText(bytes, pattern, from), PlainFind(bytes, pattern, from)) << round;
    ASSERT_EQ(FindTextAsRead(bytes, pattern, from), PlainFindAsRead(bytes, pattern, from)) << round;
  }
}

// A delimiter whose value holds line feeds, in a text made of its
// beginnings with each line feed spelled as a pair or alone, changing from
// one line to the next: the partial matches follow the spelling the bytes
// use, a word at a time, and turn where it changes.
TEST(TextSearch, DelimiterWithLineFeedsAgreesWithThePlainSearch) {
  std::minstd_rand random(1021);
  auto pick = [&](const char* from, size_t count) { return from[random() % count]; };
  auto respelled = [&](const std::string& text) {
    std::string bytes;
    for (char c : text) bytes += c == '\n' && random() % 2 == 0 ? "\r\n" : std::string(1, c);
    return bytes;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string pattern = "--";
    for (size_t n = 4 + random() % 60; pattern.size() < n;) pattern += pick("ab\n\n", 4);
    std::string bytes;
    while (bytes.size() < 500) {
      bytes += respelled(pattern.substr(0, random() % (pattern.size() + 1)));
      for (size_t junk = random() % 3; junk > 0; --junk) bytes += pick("-a\r\n", 4);
    }
    if (round % 2 == 0) bytes.insert(random() % bytes.size(), respelled(pattern));
    size_t from = random() % bytes.size();
    if (from > 0 && bytes[from] == '\n' && bytes[from - 1] == '\r') ++from;
    ASSERT_EQ(FindTextAsRead(bytes, pattern, from), PlainFindAsRead(bytes, pattern, from)) << round;
  }
}

// A text that ends where a page ends, the next page closed to reads, with
// the pattern begun but not finished in its last bytes: the compare a word
// at a time must stop at the text's end, as the whole pattern there must
// still be found.
TEST(TextSearch, ReadsNothingPastTheEnd) {
  const std::string pattern = "--boundary-with-a-long-name";
  for (size_t filler : {size_t{0}, size_t{5}, size_t{13}, size_t{4096 + 3}}) {
    for (size_t begun = 1; begun <= pattern.size(); ++begun) {
      const std::string bytes = std::string(filler, 'x') + pattern.substr(0, begun);
      test_support::BytesAtPageEnd at(bytes);
      const size_t expected = begun == pattern.size() ? filler : npos;
      for (size_t from : {size_t{0}, filler}) {
        ASSERT_EQ(FindText(at.view(), pattern, from), expected) << filler << " " << begun;
        ASSERT_EQ(FindTextAsRead(at.view(), pattern, from), expected) << filler << " " << begun;
      }
    }
  }
}

}  // namespace
}  // namespace corvalith
