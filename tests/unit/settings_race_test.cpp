// Processes that meet on one settings file: two saves at once, and two
// start-ups that find one file of the older version. Each child is this
// test binary again, running the test it is named for with its task in an
// environment variable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/file_lock.hpp"
#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "platform/platform.hpp"
#include "support/child_process.hpp"
#include "support/core_test.hpp"
#include "support/fake_platform.hpp"
#include "support/test_files.hpp"

namespace corvalith {
namespace {

constexpr const char kTaskVariable[] = "CORVALITH_RACE_TEST_TASK";

#if defined(_WIN32)
constexpr int kRounds = 3;  // starting a process under Wine takes a while
constexpr int kSaves = 20;
#else
constexpr int kRounds = 10;
constexpr int kSaves = 60;
#endif

void FillList(char tag) {
  test_support::ResetProcessState();
  std::vector<std::string> files;
  for (int i = 0; i < 300; ++i) files.push_back(std::string(1, tag) + "-" + std::to_string(i) + ".txt");
  test_support::UseList(files);
}

std::string ListBytes(char tag, const std::string& scratch) {
  FillList(tag);
  EXPECT_TRUE(WriteSettings(scratch));
  return test_support::ReadBytes(scratch);
}

// The task's words, separated by '|'.
std::vector<std::string> Words(const std::string& task) {
  std::vector<std::string> words;
  for (size_t start = 0;;) {
    size_t bar = task.find('|', start);
    words.push_back(task.substr(start, bar - start));
    if (bar == std::string::npos) return words;
    start = bar + 1;
  }
}

std::string Others(const std::string& directory) {
  std::string names;
  for (const std::string& name : test_support::FilesIn(directory)) {
    if (name != "Corvalith.ini" && name != "Corvalith.ini.lock" && name != "Corvalith.ini.bak") names += name + " ";
  }
  return names;
}

// Child: "PATH|TAG|held-open or nothing": saves list TAG kSaves times.
TEST(SettingsRace, TwoSavesAtOnceLeaveOneWholeList) {
  if (const char* task = std::getenv(kTaskVariable)) {
    std::vector<std::string> words = Words(task);
    test_support::FakePlatform fake;
    if (words[2] == "held-open") fake.heldOpenPath = words[0];
    FillList(words[1][0]);
    for (int i = 0; i < kSaves; ++i) {
      if (!WriteSettings(words[0])) std::exit(1);
    }
    std::exit(0);
  }
  test_support::TempDir dir;
  const std::string a = ListBytes('a', dir / "a.ini");
  const std::string b = ListBytes('b', dir / "b.ini");
  for (const char* way : {"", "held-open"}) {
    for (int round = 0; round < kRounds; ++round) {
      test_support::TempDir shared;
      const std::string file = shared / "Corvalith.ini";
      test_support::WriteBytes(file, a);
      std::vector<std::unique_ptr<test_support::ChildProcess>> savers;
      for (const char* tag : {"a", "b"}) {
        savers.push_back(std::make_unique<test_support::ChildProcess>("SettingsRace.TwoSavesAtOnceLeaveOneWholeList",
                                                                      kTaskVariable, file + "|" + tag + "|" + way));
      }
      // What any reader that takes the lock finds, while both save.
      for (int look = 0; look < 50; ++look) {
        FileLock lock(file);
        const std::string bytes = test_support::ReadBytes(file);
        ASSERT_TRUE(bytes == a || bytes == b) << way << " round " << round << ": " << bytes.size() << " bytes";
      }
      for (auto& saver : savers) EXPECT_EQ(saver->Wait(), 0) << way << " round " << round;
      const std::string bytes = test_support::ReadBytes(file);
      EXPECT_TRUE(bytes == a || bytes == b) << way << " round " << round << ": " << bytes.size() << " bytes";
      EXPECT_EQ(Others(shared.path()), "") << way << " round " << round;
    }
  }
}

// Child: "SIGNATURE-DIRECTORY": start-up's read, with each message up as
// long as a user takes to read it.
TEST(SettingsRace, TwoStartUpsUpgradeAnOlderFileOnce) {
  if (const char* task = std::getenv(kTaskVariable)) {
    test_support::FakePlatform fake;
    fake.messagePauseMs = 100;
    ReadSettings(task);
    std::exit(SignatureList.count == 2 ? 0 : 1);
  }
  const std::string older = test_support::CrLf({"2", "A", "B"});
  for (int round = 0; round < kRounds; ++round) {
    test_support::TempDir dir;
    const std::string path = dir / "Corvalith.ini";
    test_support::WriteBytes(path, older);
    test_support::ChildProcess first("SettingsRace.TwoStartUpsUpgradeAnOlderFileOnce", kTaskVariable, dir.path());
    test_support::ChildProcess second("SettingsRace.TwoStartUpsUpgradeAnOlderFileOnce", kTaskVariable, dir.path());
    EXPECT_EQ(first.Wait(), 0) << "round " << round;
    EXPECT_EQ(second.Wait(), 0) << "round " << round;
    EXPECT_EQ(test_support::ReadBytes(path + ".bak"), older) << "round " << round;
    EXPECT_EQ(test_support::ReadBytes(path), test_support::CrLf({"Corvalith v1.01 INI", "2", "random", "0", "A", "B"}))
        << "round " << round;
    EXPECT_EQ(Others(dir.path()), "") << "round " << round;
  }
}

}  // namespace
}  // namespace corvalith
