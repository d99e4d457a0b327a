// Every platform operation of a save, a recovery, a start-up and a
// translation made to fail in turn, the first, then the second, and so on
// until there is none left to fail: at every one the contract holds. The
// settings file is exactly the old one or the new one, nothing of the
// save's own is left beside it, and the result says which; the
// translation's result is one it may give, its output whole or empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/messages.hpp"
#include "core/safe_save.hpp"
#include "core/save_journal.hpp"
#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "core/startup.hpp"
#include "core/translation.hpp"
#include "support/core_test.hpp"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace corvalith {
namespace {

using test_support::CrLf;
using test_support::FakePlatform;
using test_support::ReadBytes;
using test_support::WriteBytes;
using Names = std::vector<std::string>;
using Entries = std::optional<std::vector<std::string>>;

const std::string kOld = CrLf({"Corvalith v1.01 INI", "1", "random", "0", "old.txt"});
const std::string kNew = CrLf({"Corvalith v1.01 INI", "3", "random", "0", "new-a.txt", "new-b.txt", "new-c.txt"});
const std::string kEmptyList = CrLf({"Corvalith v1.01 INI", "0", "random", "0"});
const std::string kErr =
    "\xA1"
    "Error reading INI file!";
const std::string kUpd = "Updating Corvalith v1.0 INI file";

// The names in `directory` but the lock, which stays by design.
Names WithoutLock(const std::string& directory) {
  Names names = test_support::FilesIn(directory);
  names.erase(std::remove(names.begin(), names.end(), "Corvalith.ini.lock"), names.end());
  return names;
}

void RemoveAllIn(const std::string& directory) {
  for (const std::string& name : test_support::FilesIn(directory)) {
    platform::NativePlatform().Remove(directory + "\\" + name);
  }
}

class FaultSweepTest : public test_support::CoreTest {};

// The shapes a settings file can have, each taking another way through the
// save: replaced by a new file, written in place with a journal because a
// program holds it open or because it has a second name, or made new.
enum class Shape { kPlain, kHeldOpen, kHardLinked, kMissing };

// Once with one operation failed, once with every operation failed from
// one on (a disk gone away): then what the system refuses to remove may
// stay, but nothing else.
TEST_F(FaultSweepTest, SaveLeavesTheOldFileOrTheNewOne) {
  for (bool persistent : {false, true})
    for (Shape shape : {Shape::kPlain, Shape::kHeldOpen, Shape::kHardLinked, Shape::kMissing}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + (persistent ? " persistent" : ""));
#if defined(_WIN32)
      if (shape == Shape::kHardLinked) continue;  // made by the POSIX test below
#endif
      const std::string otherName = signatureDir + "\\other-name.ini";
      bool saved = false;
      const int runs = test_support::SweepFaults(
          [&] {
            RemoveAllIn(signatureDir);
            if (shape != Shape::kMissing) WriteBytes(settingsPath, kOld);
#if !defined(_WIN32)
            if (shape == Shape::kHardLinked) {
              ASSERT_EQ(
                  link(test_support::NativePath(settingsPath).c_str(), test_support::NativePath(otherName).c_str()), 0);
            }
#endif
            test_support::UseList({"new-a.txt", "new-b.txt", "new-c.txt"});
          },
          [&](FakePlatform& fake) {
            if (shape == Shape::kHeldOpen) fake.heldOpenPath = settingsPath;
            saved = WriteSettings(settingsPath);
          },
          [&](const std::string& failed) {
            // A journal left by a write in place that could not be undone
            // at once names this save and holds the old bytes. The next
            // start-up puts them back into a file cut short, so that the
            // file is then the old one all the same; one that the save
            // wrote whole (only its journal would not go) it leaves.
            bool journaled = false;
            const std::string journal = ReadBytes(settingsPath + ".journal", &journaled);
            const bool writtenWhole = ReadBytes(settingsPath) == kNew;
            if (journaled) {
              EXPECT_FALSE(saved) << failed;
              const auto parsed = ParseJournal(journal);
              ASSERT_TRUE(parsed.has_value()) << failed;
              EXPECT_EQ(parsed->old, kOld) << failed;
              EXPECT_EQ(parsed->after, MarkOf(kNew)) << failed;
              FakePlatform quiet;
              EXPECT_TRUE(RecoverInterruptedSave(settingsPath)) << failed;
            }
            bool exists = false;
            const std::string now = ReadBytes(settingsPath, &exists);
            if (saved || (journaled && writtenWhole)) {
              EXPECT_EQ(now, kNew) << failed;
            } else if (shape == Shape::kMissing) {
              EXPECT_FALSE(exists) << failed;
            } else {
              EXPECT_EQ(now, kOld) << failed;
            }
            if (failed.empty()) {
              EXPECT_TRUE(saved);
            }
            Names expected;
            if (shape != Shape::kMissing || saved) expected.push_back("Corvalith.ini");
            if (shape == Shape::kHardLinked) {
              expected.push_back("other-name.ini");
              EXPECT_EQ(ReadBytes(otherName), now) << failed;
            }
            Names left = WithoutLock(signatureDir);
            // A file of ours whose removal the system refused may stay.
            left.erase(std::remove_if(left.begin(), left.end(),
                                      [&](const std::string& name) {
                                        const std::string removal = "Remove " + signatureDir + "\\" + name + "\n";
                                        return failed.find(test_support::NativePath(removal)) != std::string::npos ||
                                               failed.find(removal) != std::string::npos;
                                      }),
                       left.end());
            EXPECT_EQ(left, expected) << failed;
          },
          persistent);
      EXPECT_GT(runs, 5);
    }
}

// A save that a killed process left half done is undone, or its journal
// stays for the next start-up; the list read is never the half-done one.
TEST_F(FaultSweepTest, RecoveryPutsTheOldFileBackOrKeepsTheJournal) {
  const std::string halfDone = CrLf({"Corvalith v1.01 INI", "2", "random", "0", "new-a.txt"}) + "new-b";
  const std::string journal = settingsPath + ".journal";
  const std::string whole = JournalText(kOld, kNew);
  int32_t count = 0;
  test_support::SweepFaults(
      [&] {
        RemoveAllIn(signatureDir);
        WriteBytes(journal, whole);
        WriteBytes(settingsPath, halfDone);
        test_support::ResetProcessState();
      },
      [&](FakePlatform&) { count = ReadSettings(signatureDir); },
      [&](const std::string& failed) {
        // While the journal is there it is the truth, whatever the file
        // holds; once it is gone, the file holds the old bytes again.
        bool journalKept = false;
        const std::string kept = ReadBytes(journal, &journalKept);
        if (journalKept) {
          EXPECT_EQ(kept, whole) << failed;
        } else {
          EXPECT_EQ(ReadBytes(settingsPath), kOld) << failed;
        }
        // What was read is the old list, or none at all.
        if (count != -1) {
          EXPECT_EQ(count, 1) << failed;
          EXPECT_EQ(SignatureList.files, Entries({"old.txt"})) << failed;
        }
        if (failed.empty()) {
          EXPECT_EQ(count, 1);
        }

        // The next start-up, with nothing failing, has the old list.
        test_support::ResetProcessState();
        {
          FakePlatform quiet;
          EXPECT_EQ(ReadSettings(signatureDir), 1) << failed;
        }
        EXPECT_EQ(SignatureList.files, Entries({"old.txt"})) << failed;
        EXPECT_EQ(ReadBytes(settingsPath), kOld) << failed;
        EXPECT_EQ(WithoutLock(signatureDir), Names({"Corvalith.ini"})) << failed;
      });
}

// Start-up in a new configuration directory, and over a file of the older
// version, which it rewrites with a copy of the old bytes beside it.
TEST_F(FaultSweepTest, StartUpLeavesTheOldFileOrTheNewOne) {
  const std::string older = CrLf({"2", "A", "B"});
  const std::string rewritten = CrLf({"Corvalith v1.01 INI", "2", "random", "0", "A", "B"});
  test_support::CurrentDirectoryGuard cwd;
  test_support::TempDir system;
  for (bool fresh : {true, false}) {
    SCOPED_TRACE(fresh ? "fresh" : "older");
    std::vector<std::string> shown;
    bool entered = false;
    test_support::SweepFaults(
        [&] {
          RemoveAllIn(signatureDir);
          if (!fresh) WriteBytes(settingsPath, older);
          test_support::ResetProcessState();
          ASSERT_TRUE(platform::NativePlatform().ChangeDirectory(system.path()));
        },
        [&](FakePlatform& fake) {
          fake.systemDirectory = system.path();
          StartUp(dir.path().c_str());
          shown = fake.messages;
          entered = test_support::CurrentDirectory() == test_support::NativePath(dir.path());
        },
        [&](const std::string& failed) {
          bool exists = false;
          const std::string now = ReadBytes(settingsPath, &exists);
          bool backedUp = false;
          const std::string backup = ReadBytes(settingsPath + ".bak", &backedUp);
          Names expected;
          if (exists) expected.push_back("Corvalith.ini");
          if (backedUp) expected.push_back("Corvalith.ini.bak");
          EXPECT_EQ(WithoutLock(signatureDir), expected) << failed;
          EXPECT_EQ(test_support::FilesIn(system.path()), Names()) << failed;
          if (fresh) {
            if (exists) {
              EXPECT_EQ(now, kEmptyList) << failed;
            }
            EXPECT_FALSE(backedUp) << failed;
          } else {
            EXPECT_TRUE(now == older || now == rewritten) << failed;
            if (backedUp) {
              EXPECT_EQ(backup, older) << failed;
            }
            if (now == rewritten) {
              EXPECT_TRUE(backedUp) << failed;
            }
          }
          // The list is what the file says, or none with the error shown;
          // a configuration directory that cannot be entered sends start-up
          // to the system directory, which holds no list.
          if (!entered) {
            EXPECT_EQ(SignatureList.count, 0) << failed;
            EXPECT_EQ(shown, Names()) << failed;
          } else if (SignatureList.count == -1) {
            EXPECT_EQ(shown, Names({kErr})) << failed;
          } else if (fresh) {
            EXPECT_EQ(SignatureList.count, 0) << failed;
          } else {
            EXPECT_EQ(SignatureList.files, Entries({"A", "B"})) << failed;
            EXPECT_EQ(shown, Names({kUpd})) << failed;
          }
          if (failed.empty()) {
            EXPECT_TRUE(exists);
            EXPECT_EQ(now, fresh ? kEmptyList : rewritten);
            EXPECT_TRUE(shown == (fresh ? Names() : Names({kUpd})));
          }
        });
  }
}

TEST_F(FaultSweepTest, TranslationGivesAWholeOutputOrAnEmptyOne) {
  const std::string plain = CrLf({"Subject: test", "", "Hello"});
  const std::string multipart = CrLf({"Content-Type: multipart/alternative; boundary=\"b1\"", "", "--b1",
                                      "Content-Type: text/plain", "", "Hello", "--b1--"});
  const std::string input = dir / "in.txt";
  const std::string output = dir / "out.txt";
  // Named by its full path, the signature is looked for once under the
  // signature directory, where it is not, and then found: a failure of the
  // first look leads to the same file, one of the second to no signature.
  const std::string signature = signatureDir + "\\sig.txt";
  WriteBytes(signature, CrLf({"Regards"}));
  configDir = dir.path();
  test_support::CurrentDirectoryGuard cwd;
  ASSERT_TRUE(fake.ChangeDirectory(dir.path()));
  for (const std::string* message : {&plain, &multipart}) {
    WriteBytes(input, *message);
    test_support::UseList({signature});
    ASSERT_EQ(TranslateMessage(input.c_str(), output.c_str()).result, 0);
    const std::string whole = ReadBytes(output);
    TranslationReply reply;
    int textsHeld = 0;
    test_support::SweepFaults(
        [&] {
          platform::NativePlatform().Remove(output);
          WriteBytes(input, *message);
        },
        [&](FakePlatform& fake) {
          reply = TranslateMessage(input.c_str(), output.c_str());
          textsHeld = fake.textsHeld;
        },
        [&](const std::string& failed) {
          EXPECT_EQ(textsHeld, 0) << failed;
          EXPECT_EQ(ReadBytes(input), *message) << failed;
          bool exists = false;
          const std::string out = ReadBytes(output, &exists);
          Names expected{"Corvalith", "in.txt"};
          if (exists) expected.push_back("out.txt");
          EXPECT_EQ(test_support::FilesIn(dir.path()), expected) << failed;
          if (reply.result == 0) {
            EXPECT_EQ(out, whole) << failed;
            EXPECT_EQ(reply.message, nullptr) << failed;
            return;
          }
          EXPECT_TRUE(failed.size() > 0);
          EXPECT_EQ(out, "") << failed;
          const std::string said = reply.message != nullptr ? reply.message : "";
          if (reply.result == 5) {
            EXPECT_EQ(said, messages::kBadFileName) << failed;
            EXPECT_EQ(reply.code, 384) << failed;
          } else {
            EXPECT_EQ(reply.result, 1) << failed;
            EXPECT_TRUE(said.empty() || (said == messages::kOutOfMemory && reply.code == 407)) << failed;
          }
        });
  }
}

}  // namespace
}  // namespace corvalith
