#include "core/byte_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/page_end.hpp"

namespace corvalith {
namespace {

constexpr size_t npos = std::string_view::npos;

using Scan = size_t (*)(std::string_view, size_t, char);
using LoneScan = size_t (*)(std::string_view, size_t);
using Complete = size_t (*)(std::string_view, size_t, size_t, char*);

struct ScanWay {
  const char* name;
  Scan findByte;
  Scan findOtherThan;
  LoneScan findLoneLineFeed;
  Complete completeLineFeeds;
};

void PrintTo(const ScanWay& w, std::ostream* os) { *os << w.name; }

class ByteScanTest : public ::testing::TestWithParam<ScanWay> {};

// The answers of the loop that looks at one byte at a time.
size_t PlainFindByte(std::string_view bytes, size_t from, char byte) {
  for (size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == byte) return i;
  }
  return npos;
}

size_t PlainFindOtherThan(std::string_view bytes, size_t from, char byte) {
  for (size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] != byte) return i;
  }
  return npos;
}

size_t PlainFindLoneLineFeed(std::string_view bytes, size_t from) {
  for (size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return i;
  }
  return npos;
}

std::string PlainComplete(std::string_view bytes, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
    out += bytes[i];
  }
  return out;
}

std::string Completed(const ScanWay& way, std::string_view bytes, size_t from, size_t to) {
  std::string out(2 * (to - from) + 16, '?');
  out.resize(way.completeLineFeeds(bytes, from, to, out.data()));
  return out;
}

TEST_P(ByteScanTest, KnownAnswers) {
  struct Case {
    std::string bytes;
    size_t from;
    size_t byte;   // FindByte of '"'
    size_t lone;   // FindLoneLineFeed
    size_t other;  // FindOtherThan of 'x'
  };
  const std::string far(40, 'x');
  const Case cases[] = {
      {"", 0, npos, npos, npos},
      {"\n", 0, npos, 0, 0},
      {"\r\n", 0, npos, npos, 0},
      {"\r\n", 1, npos, npos, 1},  // the CR before `from` still makes a pair
      {"a\"\r\n\n", 0, 1, 4, 0},
      {"\"\"", 1, 1, npos, 1},
      {far + "\r\n" + far + "\n\"", 0, 83, 82, 40},
      {far + "\r" + "\n", 41, npos, npos, 41},
      {far + far, 3, npos, npos, npos},
      {far + std::string("\0\x80\xff\n", 4) + far, 0, npos, 43, 40},
      {far + "\x8a\x8d\n" + far, 0, npos, 42, 40},  // bytes with the high bit set are not CR or LF
      {far + "\xf8" + far, 0, npos, npos, 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetParam().findByte(c.bytes, c.from, '"'), c.byte) << c.bytes;
    EXPECT_EQ(GetParam().findLoneLineFeed(c.bytes, c.from), c.lone) << c.bytes;
    EXPECT_EQ(GetParam().findOtherThan(c.bytes, c.from, 'x'), c.other) << c.bytes;
  }
  const std::string lines = "\na\r\nb\n\n\rc\n" + far + "\n\r\n";
  EXPECT_EQ(Completed(GetParam(), lines, 0, lines.size()), "\r\na\r\nb\r\n\r\n\rc\r\n" + far + "\r\n\r\n");
  // More lone line feeds in one block than are worth copying around.
  const std::string dense = far + "a\n\n\nb\n\n\r\n\n\nc" + far;
  EXPECT_EQ(Completed(GetParam(), dense, 0, dense.size()), far + "a\r\n\r\n\r\nb\r\n\r\n\r\n\r\n\r\nc" + far);
  // A run of empty lines: blocks of nothing but lone line feeds.
  std::string crLfs;
  for (int i = 0; i < 40; ++i) crLfs += "\r\n";
  EXPECT_EQ(Completed(GetParam(), far + std::string(40, '\n') + far, 0, 120), far + crLfs + far);
  // The CR before `from` makes a pair of the LF at `from`.
  EXPECT_EQ(Completed(GetParam(), "\r\n\n", 1, 3), "\n\r\n");
}

// Every length up to a few words, every start, every place of the byte,
// on both sides of every alignment: the same answers as the plain loop.
TEST_P(ByteScanTest, AgreesWithThePlainLoop) {
  const std::string storage(128, 'a');
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t length = 0; length + offset <= 80; ++length) {
      for (size_t place = 0; place <= length; ++place) {
        std::string bytes = storage.substr(0, length);
        if (place < length) bytes[place] = '\n';
        if (place >= 1 && place < length && place % 3 == 0) bytes[place - 1] = '\r';
        if (place + 5 < length) bytes[place + 5] = '\n';
        const std::string padded = std::string(offset, '\r') + bytes;
        const std::string_view view = std::string_view(padded).substr(offset);
        for (size_t from : {size_t{0}, place, place + 1}) {
          ASSERT_EQ(GetParam().findByte(view, from, '\n'), PlainFindByte(view, from, '\n'))
              << offset << " " << length << " " << place << " " << from;
          ASSERT_EQ(GetParam().findLoneLineFeed(view, from), PlainFindLoneLineFeed(view, from))
              << offset << " " << length << " " << place << " " << from;
          ASSERT_EQ(GetParam().findOtherThan(view, from, 'a'), PlainFindOtherThan(view, from, 'a'))
              << offset << " " << length << " " << place << " " << from;
          if (from <= length) {
            ASSERT_EQ(Completed(GetParam(), view, from, length), PlainComplete(view, from, length))
                << offset << " " << length << " " << place << " " << from;
          }
        }
      }
    }
  }
}

// The bytes next to a line end that a word mask with a carry from one byte
// into the next misreads: 0x0B right after an LF and 0x0C right after a CR
// each differ from it by one. Every run of four drawn from them and from
// CR, LF and a letter, at every place of a block long enough for the 16-byte
// loop.
TEST_P(ByteScanTest, AgreesNextToLineEnds) {
  const char alphabet[] = {'a', '\n', '\r', '\x0b', '\x0c'};
  const std::string storage(40, 'a');
  for (int run = 0; run < 5 * 5 * 5 * 5; ++run) {
    std::string four;
    for (int k = 0, r = run; k < 4; ++k, r /= 5) four += alphabet[r % 5];
    for (size_t place = 0; place + 4 <= storage.size(); ++place) {
      std::string bytes = storage;
      bytes.replace(place, 4, four);
      for (size_t from : {size_t{0}, place}) {
        ASSERT_EQ(GetParam().findByte(bytes, from, '\n'), PlainFindByte(bytes, from, '\n')) << run << " " << place;
        ASSERT_EQ(GetParam().findByte(bytes, from, '\r'), PlainFindByte(bytes, from, '\r')) << run << " " << place;
        ASSERT_EQ(GetParam().findLoneLineFeed(bytes, from), PlainFindLoneLineFeed(bytes, from)) << run << " " << place;
        ASSERT_EQ(GetParam().findOtherThan(bytes, from, 'a'), PlainFindOtherThan(bytes, from, 'a'))
            << run << " " << place;
        ASSERT_EQ(Completed(GetParam(), bytes, from, bytes.size()), PlainComplete(bytes, from, bytes.size()))
            << run << " " << place;
      }
    }
  }
}

// Bytes that end where a page ends, the next page closed to reads: no scan
// may look past the last byte, whatever it is given to look for. The
// lengths take every loop to its last block, among them a message that
// ends 4095 bytes into the page after 2 MiB.
TEST_P(ByteScanTest, ReadsNothingPastTheEnd) {
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 80; ++length) lengths.push_back(length);
  for (size_t length : {4095, 4096, 4097, 2101247}) lengths.push_back(length);
  for (size_t length : lengths) {
    // Lone line feeds every fifth byte, a pair now and then: the 16-byte
    // completion copies such blocks in stretches.
    std::string bytes(length, 'x');
    for (size_t i = 4; i < length; i += 5) bytes[i] = '\n';
    for (size_t i = 13; i < length; i += 35) bytes[i] = '\r';
    for (const std::string& content : {bytes, std::string(length, 'x'), std::string(length, '\n')}) {
      test_support::BytesAtPageEnd at(content);
      const std::string_view view = at.view();
      for (size_t from : {size_t{0}, length / 2, length > 0 ? length - 1 : 0}) {
        ASSERT_EQ(GetParam().findByte(view, from, '"'), npos) << length;
        ASSERT_EQ(GetParam().findOtherThan(view, from, content.empty() ? 'x' : content[0]),
                  PlainFindOtherThan(content, from, content.empty() ? 'x' : content[0]))
            << length;
        ASSERT_EQ(GetParam().findLoneLineFeed(view, from), PlainFindLoneLineFeed(content, from)) << length;
        ASSERT_EQ(Completed(GetParam(), view, from, length), PlainComplete(content, from, length)) << length;
      }
    }
  }
}

// Runs of empty lines, the first line feed ending a CR LF pair, at every
// alignment.
TEST_P(ByteScanTest, CompletesRunsOfEmptyLines) {
  for (size_t k = 0; k < 17; ++k) {
    const std::string run = std::string(k, 'x') + "\r" + std::string(40, '\n') + std::string(40, 'x');
    ASSERT_EQ(Completed(GetParam(), run, 0, run.size()), PlainComplete(run, 0, run.size())) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ByteScanTest,
    ::testing::Values(ScanWay{"Fastest", FindByte, FindOtherThan, FindLoneLineFeed, CompleteLineFeeds},
                      ScanWay{"ByWords", byte_scan::FindByteByWords, byte_scan::FindOtherThanByWords,
                              byte_scan::FindLoneLineFeedByWords, byte_scan::CompleteLineFeedsByWords}),
    [](const ::testing::TestParamInfo<ScanWay>& info) { return info.param.name; });

}  // namespace
}  // namespace corvalith
