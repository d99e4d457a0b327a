#include "core/message_file.hpp"

#include <gtest/gtest.h>

#include "support/fake_platform.hpp"
#include "support/same_bytes.hpp"
#include "support/test_files.hpp"

namespace corvalith {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

std::unique_ptr<platform::File> OpenForWriting(const std::string& path) {
  return platform::CurrentPlatform().Open(path, platform::OpenMode::kWriteTruncate);
}

// Pairs go out as they are, lone line feeds gain a CR. Long stretches are
// written where they stand and short ones gathered, a piece of 512 KiB at
// a time; the order must survive the mix, and a pair split between two pieces
// is still a pair. The fake's buffers end in guard bytes: a piece whose line
// feeds overflow the gathered output ends the test.
TEST(LineEndWriter, KeepsPairsAndCompletesLoneLineFeeds) {
  TempDir dir;
  test_support::FakePlatform fake;
  const std::string longStretch(150 * 1024, 'p');
  std::string text;
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    text += "short\nline\r\n" + longStretch + "\r\n" + longStretch + "\nend\r\r\n";
    expected += "short\r\nline\r\n" + longStretch + "\r\n" + longStretch + "\r\nend\r\r\n";
  }
  // A CR as the last byte of the second 512 KiB piece and its LF the first
  // of the next; then a lone LF on each side of the next boundary.
  const size_t toBoundary = 1024 * 1024 - 1 - text.size();
  text += std::string(toBoundary, 'q') + "\r\n" + std::string(1024 * 1024 - 2, 'r') + "\n\n";
  expected += std::string(toBoundary, 'q') + "\r\n" + std::string(1024 * 1024 - 2, 'r') + "\r\n\r\n";
  text = "\n" + text.substr(1);
  expected = "\r\n" + expected.substr(1);
  {
    auto file = OpenForWriting(dir / "o.txt");
    LineEndWriter out(*file);
    out.Write("head");
    out.WriteLineBreak();
    out.Write(text);
    out.WriteLineBreak();
    out.Write("\nlone at the start\r");
    // Two pieces of nothing but line feeds, each twice as long once written.
    out.Write(std::string(2 * 1024 * 1024 + 3, '\n'));
    EXPECT_TRUE(out.Finish());
    EXPECT_TRUE(file->Close());
  }
  std::string lineBreaks;
  for (int i = 0; i < 2 * 1024 * 1024 + 3; ++i) lineBreaks += "\r\n";
  EXPECT_TRUE(test_support::SameBytes(ReadBytes(dir / "o.txt"),
                                      "head\r\n" + expected + "\r\n\r\nlone at the start\r" + lineBreaks));
  EXPECT_EQ(fake.textsHeld, 0);
}

TEST(LineEndWriter, FailureIsReportedAndEndsTheWriting) {
  TempDir dir;
  test_support::FakePlatform fake;
  // Gathered or written where it stands; with more after it, or the last
  // write of all.
  for (size_t size : {size_t{30}, size_t{300 * 1024}}) {
    for (bool more : {true, false}) {
      fake.faults.clear();
      fake.FailAfter(test_support::Operation::kWrite, 10);
      auto file = OpenForWriting(dir / "o.txt");
      LineEndWriter out(*file);
      out.Write(std::string(size, 'z'));
      if (more) {
        out.WriteLineBreak();
        out.Write("more");
      }
      EXPECT_FALSE(out.Finish()) << size << " " << more;
      fake.faults.clear();
      file->Close();
      EXPECT_EQ(ReadBytes(dir / "o.txt"), std::string(10, 'z')) << size << " " << more;
    }
  }
}

TEST(FileBytes, DeliversTheBytesAsTheyStandWithANulAfter) {
  TempDir dir;
  const std::string bytes = "a\r\nb\rc\n" + std::string(100 * 1024, 'z') + std::string("\0end", 4);
  WriteBytes(dir / "f.txt", bytes);
  auto file = platform::CurrentPlatform().Open(dir / "f.txt", platform::OpenMode::kReadExisting);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ByteLength(*file), 102411);
  FileBytes text;
  ASSERT_TRUE(text.Allocate(102411));
  EXPECT_TRUE(text.ReadFrom(*file));
  EXPECT_TRUE(test_support::SameBytes(text.view(), bytes));
  EXPECT_EQ(text.view().data()[text.view().size()], '\0');
}

// A file that has shrunk since its length was taken gives what it holds.
TEST(FileBytes, ShorterFileGivesWhatItHolds) {
  TempDir dir;
  WriteBytes(dir / "f.txt", "short");
  auto file = platform::CurrentPlatform().Open(dir / "f.txt", platform::OpenMode::kReadExisting);
  FileBytes text;
  ASSERT_TRUE(text.Allocate(100));
  EXPECT_TRUE(text.ReadFrom(*file));
  EXPECT_EQ(text.view(), "short");
}

}  // namespace
}  // namespace corvalith
