// A process killed while it writes the settings must leave the old file or
// the new one, never a mix of the two: a save by a new file that replaces
// the old one leaves the old one untouched, and a save written in place (as
// when another program holds the file open) is undone from its journal by
// the next start-up. A child writes two lists in turn, for ever; the test
// kills it at random moments and looks at the file as start-up finds it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "platform/platform.hpp"
#include "support/child_process.hpp"
#include "support/core_test.hpp"
#include "support/fake_platform.hpp"
#include "support/test_files.hpp"

namespace corvalith {
namespace {

constexpr const char kPathVariable[] = "CORVALITH_KILL_TEST_SETTINGS";

// Big enough that one write takes a few milliseconds, so that most kills
// land in the middle of one.
void FillList(char tag) {
  std::vector<std::string> files;
  for (int i = 0; i < 20000; ++i) files.push_back(std::string(1, tag) + "-signature-" + std::to_string(i) + ".txt");
  test_support::UseList(files, tag == 'a' ? ChoiceMode::Random : ChoiceMode::Sequential, tag == 'a' ? 1 : 2);
}

std::string ListBytes(char tag, const std::string& scratch) {
  FillList(tag);
  EXPECT_TRUE(WriteSettings(scratch));
  return test_support::ReadBytes(scratch);
}

// `task` is the settings path, then "|in-place" when every replace is to
// be refused, so that each save is written over the file where it stands.
[[noreturn]] void WriteForever(const std::string& task) {
  const size_t bar = task.find('|');
  const std::string path = task.substr(0, bar);
  test_support::FakePlatform fake;
  if (bar != std::string::npos) fake.heldOpenPath = path;
  // Both lists made once, so that the child spends its time in saves.
  FillList('b');
  SignatureListState other = SignatureList;
  FillList('a');
  for (;;) {
    WriteSettings(path);
    std::swap(SignatureList, other);
  }
}

bool IsTemporary(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0; }

TEST(SettingsKill, KilledWriterLeavesTheOldOrTheNewFile) {
  if (const char* task = std::getenv(kPathVariable)) WriteForever(task);
  test_support::TempDir dir;
  const std::string path = dir / "Corvalith.ini";
  const auto started = std::chrono::steady_clock::now();
  const std::string a = ListBytes('a', dir / "a.ini");
  const std::string b = ListBytes('b', dir / "b.ini");
  const auto saveUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count() / 2;
  platform::NativePlatform().Remove(dir / "a.ini");
  platform::NativePlatform().Remove(dir / "b.ini");

  std::mt19937 random(std::random_device{}());
#if defined(_WIN32)
  const int rounds = 8;  // starting a process under Wine takes a while
#else
  const int rounds = 40;
#endif
  // Once the child has begun to write, up to about two saves more, so the
  // kill falls anywhere in a save or between two.
  std::uniform_int_distribution<long long> delayUs(0, 2 * saveUs + 100);
  for (const char* way : {"", "|in-place"}) {
    int interrupted = 0;
    // Kills land where they will: a few more rounds while none has come in
    // the middle of a save.
    for (int round = 0; round < rounds || (interrupted == 0 && round < 4 * rounds); ++round) {
      ResetSignatureState();
      test_support::WriteBytes(path, a);
      platform::NativePlatform().Remove(path + ".lock");
      test_support::ChildProcess writer("SettingsKill.KilledWriterLeavesTheOldOrTheNewFile", kPathVariable, path + way);
      ASSERT_TRUE(writer.started());
      // However slowly the child starts (Wine, a loaded machine), the kill
      // comes only once it writes: its first save makes the lock file.
      for (int waited = 0; !test_support::FileExists(path + ".lock") && waited < 60000; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
      writer.Kill();

      // What the kill left shows that it came in the middle of a save: the
      // save's new file not yet in place, or the journal of a write in place.
      bool inSave = test_support::FileExists(path + ".journal");
      for (const std::string& name : test_support::FilesIn(dir.path())) {
        if (!IsTemporary(name)) continue;
        inSave = true;
        platform::NativePlatform().Remove(dir / name);
      }
      if (inSave) ++interrupted;

      test_support::FakePlatform quiet;  // start-up's messages, if any, go nowhere
      ReadSettings(dir.path());
      bool exists = false;
      const std::string bytes = test_support::ReadBytes(path, &exists);
      ASSERT_TRUE(exists) << way << " round " << round;
      ASSERT_TRUE(bytes == a || bytes == b)
          << way << " round " << round << ": " << bytes.size() << " bytes, neither list";
      EXPECT_FALSE(test_support::FileExists(path + ".journal")) << way << " round " << round;
    }
    RecordProperty(std::string("interrupted") + way, interrupted);
    // Not one kill in the middle of a save would prove nothing.
    EXPECT_GT(interrupted, 0) << way;
  }
}

// A saver killed in the middle of a save in place, and then a save by
// another host that has the list up (by a new file, in one step): the next
// start-up reads that host's list, never the killed saver's old one.
TEST(SettingsKill, SaveAfterAKilledSaverIsNotRolledBack) {
  test_support::TempDir dir;
  const std::string path = dir / "Corvalith.ini";
  const auto started = std::chrono::steady_clock::now();
  const std::string a = ListBytes('a', dir / "a.ini");
  const auto saveUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  platform::NativePlatform().Remove(dir / "a.ini");
  const std::vector<std::string> later{"later-1.txt", "later-2.txt"};

  std::mt19937 random(std::random_device{}());
#if defined(_WIN32)
  const int rounds = 20;
#else
  const int rounds = 100;
#endif
  // A save in place writes the journal and the file: about two saves' time
  // each, and the kill falls anywhere in the first few.
  std::uniform_int_distribution<long long> delayUs(0, 4 * saveUs + 100);
  int interrupted = 0;
  for (int round = 0; round < rounds || (interrupted == 0 && round < 4 * rounds); ++round) {
    test_support::WriteBytes(path, a);
    platform::NativePlatform().Remove(path + ".lock");
    test_support::ChildProcess writer("SettingsKill.KilledWriterLeavesTheOldOrTheNewFile", kPathVariable,
                                      path + "|in-place");
    ASSERT_TRUE(writer.started());
    for (int waited = 0; !test_support::FileExists(path + ".lock") && waited < 60000; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Every other round the kill waits for a journal to be there, so that
    // where a save in place spends little of its time with one (Wine),
    // rounds with a journal left still come.
    if (round % 2 == 1) {
      for (int waited = 0; !test_support::FileExists(path + ".journal") && waited < 20000; ++waited) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random) / (round % 2 == 1 ? 8 : 1)));
    writer.Kill();
    if (test_support::FileExists(path + ".journal")) ++interrupted;

    // Another host, which had the list up all along, confirms its own.
    test_support::FakePlatform quiet;
    test_support::UseList(later);
    ASSERT_TRUE(WriteSettings(path)) << "round " << round;
    ResetSignatureState();
    ReadSettings(dir.path());
    ASSERT_EQ(SignatureList.files, std::optional<std::vector<std::string>>(later)) << "round " << round;
    EXPECT_FALSE(test_support::FileExists(path + ".journal")) << "round " << round;
  }
  RecordProperty("interrupted", interrupted);
  EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace corvalith
