/*
 * Checks the warning log from three sides: which path the environment selects, what one process
 * writes there, and what survives when several processes write at once. The fixture tests give
 * AppendWarning a fixed time and limit so that whole files can be compared, while LogWarning is
 * checked through XDG_STATE_HOME and HOME. The race test runs its own body again in child
 * processes, which append to one shared path; the parent reads the files after they have exited.
 */
#include "host/mail/warning_log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/test_files.hpp"

namespace corvalith::host {
namespace {

using test_support::FileExists;
using test_support::NativePath;
using test_support::ReadBytes;
using test_support::WriteBytes;

// Dates in the log read the same wherever the test runs.
class WarningLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any line is dated; tzset makes the C library take up the new zone.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  test_support::TempDir dir;
  const std::string root = NativePath(dir.path());
};

// Gives 0 when stat fails, so a missing path cannot pass for 0700 or 0600. The mask drops the file
// type but keeps the setuid, setgid and sticky bits, so a stray one fails the comparison too.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(WarningLogPath, FollowsTheXdgRules) {
  struct Case {
    const char* xdgStateHome;
    const char* home;
    std::string path;
  };
  const Case cases[] = {
      {"/var/state", "/home/u", "/var/state/corvalith/corvalith.log"},
      {"/var/state/", "/home/u", "/var/state/corvalith/corvalith.log"},
      {nullptr, "/home/u", "/home/u/.local/state/corvalith/corvalith.log"},
      {"", "/home/u", "/home/u/.local/state/corvalith/corvalith.log"},
      {"state", "/home/u", "/home/u/.local/state/corvalith/corvalith.log"},  // relative: ignored
      {"state", nullptr, ""},
      {nullptr, "home/u", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WarningLogPath(c.xdgStateHome, c.home), c.path)
        << (c.xdgStateHome ? c.xdgStateHome : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST_F(WarningLogTest, MakesItsDirectoriesPrivateAndAppendsDatedLines) {
  const std::string path = root + "/state/corvalith/corvalith.log";
  ASSERT_TRUE(AppendWarning(path, "the message is empty; it goes out without a signature", 0));
  // One day plus 3661 seconds gives 01:01:01 on 2 January. Each line-break character becomes one
  // space, so "\r\n" leaves two and the warning stays on a single line.
  ASSERT_TRUE(AppendWarning(path, "two\nlines\r\nmade one", 86400 + 3661));
  EXPECT_EQ(ReadBytes(path),
            "1970-01-01 00:00:00 +0000 the message is empty; it goes out without a signature\n"
            "1970-01-02 01:01:01 +0000 two lines  made one\n");
  EXPECT_EQ(ModeOf(root + "/state"), 0700u);
  EXPECT_EQ(ModeOf(root + "/state/corvalith"), 0700u);
  EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(WarningLogTest, KeepsOneOlderFileOnceFull) {
  const std::string path = root + "/corvalith.log";
  // Each line is 26 + 14 = 40 bytes; the third fills 100.
  for (int i = 1; i <= 4; ++i) ASSERT_TRUE(AppendWarning(path, "warning no. " + std::to_string(i) + "!", 0, 100));
  // With newlines, two lines make 82 bytes, still under 100, so the third is appended although it
  // passes the limit. The fourth finds the file full and starts a new one.
  EXPECT_EQ(ReadBytes(path + ".1"),
            "1970-01-01 00:00:00 +0000 warning no. 1!\n"
            "1970-01-01 00:00:00 +0000 warning no. 2!\n"
            "1970-01-01 00:00:00 +0000 warning no. 3!\n");
  EXPECT_EQ(ReadBytes(path), "1970-01-01 00:00:00 +0000 warning no. 4!\n");
  for (int i = 5; i <= 7; ++i) ASSERT_TRUE(AppendWarning(path, "warning no. " + std::to_string(i) + "!", 0, 100));
  // The second rotation replaces the older file, so warnings 1 to 3 are gone.
  EXPECT_EQ(ReadBytes(path + ".1"),
            "1970-01-01 00:00:00 +0000 warning no. 4!\n"
            "1970-01-01 00:00:00 +0000 warning no. 5!\n"
            "1970-01-01 00:00:00 +0000 warning no. 6!\n");
  EXPECT_EQ(ReadBytes(path), "1970-01-01 00:00:00 +0000 warning no. 7!\n");
  EXPECT_FALSE(FileExists(dir / "corvalith.log.1.1"));
}

TEST_F(WarningLogTest, AnUnwritablePlaceIsNoFailure) {
  WriteBytes(dir / "file", "not a directory");
  // A regular file stands where a directory is needed, so the path cannot be made.
  EXPECT_FALSE(AppendWarning(root + "/file/corvalith/corvalith.log", "lost", 0));
  test_support::MakeDirectory(dir / "log-is-a-directory");
  EXPECT_FALSE(AppendWarning(root + "/log-is-a-directory", "lost", 0));
  // WarningLogPath gives this empty path when neither variable is usable.
  EXPECT_FALSE(AppendWarning("", "lost", 0));

  // Nor for the sendmail command's call, which has no answer to give.
  setenv("XDG_STATE_HOME", (root + "/file").c_str(), 1);
  setenv("HOME", (root + "/file").c_str(), 1);
  LogWarning("lost");
  EXPECT_EQ(ReadBytes(dir / "file"), "not a directory");
}

TEST_F(WarningLogTest, LogWarningWritesWhereTheEnvironmentSays) {
  setenv("XDG_STATE_HOME", (root + "/xdg").c_str(), 1);
  setenv("HOME", (root + "/home").c_str(), 1);
  // The date is not known here, so the checks look for the end of the line alone.
  LogWarning("from the environment");
  EXPECT_NE(ReadBytes(dir / "xdg\\corvalith\\corvalith.log").find(" from the environment\n"), std::string::npos);

  setenv("XDG_STATE_HOME", "relative", 1);
  LogWarning("by default");
  EXPECT_NE(ReadBytes(dir / "home\\.local\\state\\corvalith\\corvalith.log").find(" by default\n"), std::string::npos);
}

constexpr char kTaskVariable[] = "CORVALITH_WARNING_LOG_TASK";
constexpr int kWriters = 4;
constexpr int kLinesEach = 300;
constexpr int kRounds = 20;

// Child: "PATH|WRITER|LIMIT": appends kLinesEach numbered lines.
TEST(WarningLogRace, WritersAtOnceLoseNoLineTheyShouldKeep) {
  // The variable marks a child. It must exit inside this branch, or it would go on to start
  // writers of its own.
  if (const char* task = std::getenv(kTaskVariable)) {
    std::istringstream words(task);
    std::string path, writer, limit;
    std::getline(words, path, '|');
    std::getline(words, writer, '|');
    std::getline(words, limit, '|');
    for (int line = 1; line <= kLinesEach; ++line) {
      if (!AppendWarning(path, "writer " + writer + " line " + std::to_string(line), std::time(nullptr),
                         std::stoul(limit))) {
        std::exit(1);
      }
    }
    std::exit(0);
  }
  // A torn or interleaved line fails the full match. The writer is a single digit, which holds
  // while kWriters is at most 10.
  const std::regex whole("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d{4} writer (\\d) line (\\d+)");
  // The small limit forces many rotations; the large one forces none, since all 1200 lines come to
  // about 52 KB.
  for (size_t limit : {size_t{2048}, size_t{1} << 30}) {
    for (int round = 0; round < kRounds; ++round) {
      test_support::TempDir shared;
      const std::string path = NativePath(shared.path()) + "/corvalith.log";
      std::vector<std::unique_ptr<test_support::ChildProcess>> writers;
      // All writers are started before the first Wait, so that they overlap.
      for (int w = 0; w < kWriters; ++w) {
        writers.push_back(std::make_unique<test_support::ChildProcess>(
            "WarningLogRace.WritersAtOnceLoseNoLineTheyShouldKeep", kTaskVariable,
            path + "|" + std::to_string(w) + "|" + std::to_string(limit)));
      }
      for (auto& writer : writers) ASSERT_EQ(writer->Wait(), 0) << "round " << round;

      // Rotated once full, never earlier; each line whole; of each writer's
      // lines, the newest ones are kept, up to its last (none, when it
      // finished early and two rotations came after).
      const std::string older = ReadBytes(path + ".1");
      if (FileExists(path + ".1")) {
        // A writer acting on an outdated size would rotate the fresh file again and leave a short
        // older one.
        EXPECT_GE(older.size(), limit) << "round " << round;
      }
      // Older file first, so each writer's numbers come out in the order written.
      std::istringstream lines(older + ReadBytes(path));
      std::map<int, std::vector<int>> kept;
      for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << "round " << round << ": " << line;
        kept[std::stoi(match[1])].push_back(std::stoi(match[2]));
      }
      for (int w = 0; w < kWriters; ++w) {
        const std::vector<int>& numbers = kept[w];
        for (size_t i = 0; i < numbers.size(); ++i) {
          // Three kept lines must be 298, 299 and 300: for i = 0, 300 - (3 - 1 - 0) = 298. A gap,
          // a repeat or a missing last line breaks this.
          ASSERT_EQ(numbers[i], kLinesEach - static_cast<int>(numbers.size() - 1 - i))
              << "writer " << w << " round " << round;
        }
        if (limit > 1 << 20) {
          EXPECT_EQ(numbers.size(), static_cast<size_t>(kLinesEach)) << "writer " << w << " round " << round;
        }
      }
    }
  }
}

}  // namespace
}  // namespace corvalith::host
