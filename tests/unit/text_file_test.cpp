/*
 * Checks the two streams that translate line ends between files and the program. TextInputFile
 * turns a CR LF pair into one LF and passes other bytes through; TextOutputFile writes an LF as CR
 * LF. The read cases are a table run through ReadWhole, while the write tests compare the raw
 * bytes that reach the disk. Failures are observed through the stream state, open_error and the
 * result of close.
 */
#include "core/text_file.hpp"

#include <gtest/gtest.h>

#include "support/core_test.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;
using test_support::ReadBytes;
using test_support::WriteBytes;

// bytes is what lies in the file, text is what a reader of the stream must get.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::string text;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class TextReadTest : public test_support::CoreTest, public ::testing::WithParamInterface<ReadCase> {};
using TextRead = test_support::CoreTest;
using TextWrite = test_support::CoreTest;

// Reads the whole file the way the translation does: length by seeking,
// then one read of that many characters.
std::string ReadWhole(const std::string& path, std::streamsize* length = nullptr) {
  // The second argument asks for a missing file to be created.
  TextInputFile in(path, true);
  in.seekg(0, std::ios::end);
  // The position at the end counts bytes in the file, before any pair is collapsed, so it is an
  // upper bound for the text.
  std::streamsize bytes = in.tellg();
  in.seekg(0, std::ios::beg);
  if (length != nullptr) *length = bytes;
  std::string text(static_cast<size_t>(bytes), '\0');
  in.read(text.data(), bytes);
  // Collapsed pairs make the read come up short: "a\r\nb\r\n" measures 6 bytes but delivers 4
  // characters, so the two unused places are cut off.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

TEST_P(TextReadTest, CollapsesCrLfAndNothingElse) {
  WriteBytes(dir / "f.txt", GetParam().bytes);
  std::streamsize length = 0;
  EXPECT_EQ(ReadWhole(dir / "f.txt", &length), GetParam().text);
  EXPECT_EQ(length, static_cast<std::streamsize>(GetParam().bytes.size()));
}

// 64 KiB is the stream's chunk: a CR LF pair split across two reads must
// still become one LF.
const std::string kChunk(64 * 1024 - 1, 'x');

// kChunk is one byte short of 64 KiB, so the CR after it is the last byte of the first chunk and
// the next byte opens the second. That byte decides: an LF makes a pair, while the z of
// CrEndsChunkAlone means the held CR must still come out.
INSTANTIATE_TEST_SUITE_P(Cases, TextReadTest,
                         ::testing::Values(ReadCase{"Empty", "", ""}, ReadCase{"CrLf", "a\r\nb\r\n", "a\nb\n"},
                                           ReadCase{"LoneLf", "a\nb", "a\nb"}, ReadCase{"LoneCr", "a\rb\r", "a\rb\r"},
                                           ReadCase{"CrCrLf", "a\r\r\nb", "a\r\nb"},
                                           ReadCase{"CtrlZStays",
                                                    "a\x1a"
                                                    "b",
                                                    "a\x1a"
                                                    "b"},
                                           ReadCase{"NulStays", std::string("a\0b", 3), std::string("a\0b", 3)},
                                           ReadCase{"PairAcrossChunks", kChunk + "\r\n" + kChunk + "\r\n",
                                                    kChunk + "\n" + kChunk + "\n"},
                                           ReadCase{"CrEndsChunkAlone", kChunk + "\rz", kChunk + "\rz"}),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// Here std::getline takes the characters from the stream's buffer instead of asking for one large
// read; the first line's pair again straddles a chunk border, and no CR may stay on the line.
TEST_F(TextRead, LinesThroughTheGetArea) {
  WriteBytes(dir / "f.txt", kChunk + "\r\nsecond\r\n");
  TextInputFile in(dir / "f.txt", false);
  std::string first;
  std::string second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, kChunk);
  EXPECT_EQ(second, "second");
}

TEST_F(TextRead, MissingFileIsCreatedOnlyWhenAsked) {
  {
    TextInputFile in(dir / "absent.txt", false);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(in.open_error(), platform::OpenError::kNotFound);
  }
  EXPECT_FALSE(test_support::FileExists(dir / "absent.txt"));
  {
    TextInputFile in(dir / "absent.txt", true);
    EXPECT_TRUE(in.good());
  }
  EXPECT_TRUE(test_support::FileExists(dir / "absent.txt"));
  // Creating covers the file only, not a directory missing above it.
  TextInputFile nowhere(dir / "no-such-dir\\x.txt", true);
  EXPECT_TRUE(nowhere.fail());
}

TEST_F(TextRead, DirectoryIsNotAFile) {
  TextInputFile in(dir.path(), true);
  EXPECT_TRUE(in.fail());
  TextInputFile trailing(dir.path() + "\\", true);
  EXPECT_TRUE(trailing.fail());
}

TEST_F(TextWrite, LfBecomesCrLfInSmallAndLargePieces) {
  std::string big(200 * 1024, 'y');
  big[100] = '\n';
  {
    TextOutputFile out(dir / "o.txt");
    out << "a\nb" << std::endl << big;
    EXPECT_TRUE(out.close());
  }
  std::string expected = "a\r\nb\r\n" + big;
  // The text before big takes 6 bytes once expanded, so its LF at index 100 lies at 106 in the
  // expected output.
  expected.replace(6 + 100, 1, "\r\n");
  EXPECT_EQ(ReadBytes(dir / "o.txt"), expected);
}

TEST_F(TextWrite, FailedWriteIsReported) {
  fake.FailAfter(test_support::Operation::kWrite, 10);
  TextOutputFile out(dir / "o.txt");
  out << std::string(100, 'z');
  // The characters may still be buffered after the insertion, so close has to report a write that
  // fails while it empties the buffer.
  EXPECT_FALSE(out.close());
  EXPECT_TRUE(out.bad());
}

TEST_F(TextWrite, OpenInMissingDirectoryFails) {
  TextOutputFile out(dir / "missing\\o.txt");
  EXPECT_TRUE(out.fail());
}

TEST_F(TextWrite, CaseInsensitiveLookup) {
  // The file is made as Sig.txt and opened below with both the directory and the name in capitals.
  WriteBytes(signatureDir + "\\Sig.txt", CrLf({"x"}));
  TextInputFile in(dir / "CORVALITH\\SIG.TXT", false);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "x");
}

}  // namespace
}  // namespace corvalith
