// The journal of a save written in place belongs to that save: start-up
// puts the old bytes back only into a file that holds neither the old nor
// the new content of it, removes it otherwise, and never applies one that
// fails its own check. After every case the file holds the last list that
// was confirmed, and the next save still works.
#include "core/save_journal.hpp"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <optional>

#include "core/safe_save.hpp"
#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "platform/platform.hpp"
#include "support/core_test.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;
using Entries = std::optional<std::vector<std::string>>;

TEST(SaveJournal, NamesBothContentsAndHoldsTheOldBytes) {
  // Lengths, and FNV-1a checksums worked out apart from the code.
  EXPECT_EQ(JournalText("old", "new!"),
            "Corvalith save journal 2\nold 3 1a0fad1921d08076\nnew 4 e54929baa03a1030\nold");
  const auto journal = ParseJournal(JournalText("old", "new!"));
  ASSERT_TRUE(journal.has_value());
  EXPECT_EQ(journal->old, "old");
  EXPECT_EQ(journal->before, MarkOf("old"));
  EXPECT_EQ(journal->after, MarkOf("new!"));
  EXPECT_NE(MarkOf("new!"), MarkOf("new?"));
}

TEST(SaveJournal, AnythingButAWholeJournalIsRefused) {
  const std::string whole = JournalText("the old list", "the new list");
  std::string changed = whole;
  changed[changed.size() - 2] ^= 1;
  for (const std::string& bytes :
       {std::string(), std::string("the old list"), whole.substr(0, whole.size() - 1), whole + "x", changed,
        whole.substr(0, 30), std::string("Corvalith save journal 2\nold x y\nnew 1 1\n")}) {
    EXPECT_FALSE(ParseJournal(bytes).has_value()) << bytes;
  }
}

const std::string kOld = CrLf({"Corvalith v1.01 INI", "2", "random", "0", "old-a.txt", "old-b.txt"});
const std::string kNew = CrLf({"Corvalith v1.01 INI", "1", "sequential", "0", "new.txt"});
// The file as a save from kOld to kNew left it when cut short.
const std::string kCut = kNew.substr(0, 30) + kOld.substr(30);

struct JournalCase {
  const char* name;
  std::optional<std::string> file;  // none: no settings file
  std::string journal;
  std::optional<std::string> after;  // what the file holds after start-up; none: missing before start-up made it
  bool setAside;                     // the journal is kept as .journal.bad
};

void PrintTo(const JournalCase& c, std::ostream* os) { *os << c.name; }

const JournalCase kJournalCases[] = {
    {"CutShortIsUndone", kCut, JournalText(kOld, kNew), kOld, false},
    {"SaveThatFinishedStands", kNew, JournalText(kOld, kNew), kNew, false},
    {"SaveThatNeverWroteStands", kOld, JournalText(kOld, kNew), kOld, false},
    {"DeletedFileStaysDeleted", std::nullopt, JournalText(kOld, kNew), std::nullopt, false},
    // The bare old bytes, as an earlier version wrote its journal.
    {"StaleFormerKind", kNew, kOld, kNew, true},
    {"Empty", kNew, "", kNew, true},
    {"CutJournal", kCut, JournalText(kOld, kNew).substr(0, 90), kCut, true},
    {"Foreign", kNew, "#!/bin/sh\necho hello\n", kNew, true},
};

class JournalAtStartUpTest : public test_support::CoreTest, public ::testing::WithParamInterface<JournalCase> {};

TEST_P(JournalAtStartUpTest, LeavesTheLastConfirmedList) {
  const JournalCase& c = GetParam();
  if (c.file) test_support::WriteBytes(settingsPath, *c.file);
  test_support::WriteBytes(settingsPath + ".journal", c.journal);
  ReadSettings(signatureDir);

  EXPECT_FALSE(test_support::FileExists(settingsPath + ".journal"));
  bool setAside = false;
  const std::string bad = test_support::ReadBytes(settingsPath + ".journal.bad", &setAside);
  EXPECT_EQ(setAside, c.setAside);
  if (setAside) {
    EXPECT_EQ(bad, c.journal);
  }
  // A deleted file is created afresh, with the empty list, not the old one.
  EXPECT_EQ(test_support::ReadBytes(settingsPath),
            c.after ? *c.after : CrLf({"Corvalith v1.01 INI", "0", "random", "0"}));

  // The dialog's next OK saves.
  test_support::UseList({"next.txt"});
  ASSERT_TRUE(WriteSettings(settingsPath));
  ReadSettings(signatureDir);
  EXPECT_EQ(SignatureList.files, Entries({"next.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, JournalAtStartUpTest, ::testing::ValuesIn(kJournalCases),
                         [](const ::testing::TestParamInfo<JournalCase>& info) { return info.param.name; });

class JournalTest : public test_support::CoreTest {};

// A 0-byte journal beside a file of the older version: the upgrade keeps the
// file's own bytes as the backup, never the journal's.
TEST_F(JournalTest, EmptyJournalNeitherEmptiesTheListNorItsBackup) {
  const std::string older = CrLf({"2", "A", "B"});
  test_support::WriteBytes(settingsPath, older);
  test_support::WriteBytes(settingsPath + ".journal", "");
  EXPECT_EQ(ReadSettings(signatureDir), 2);
  EXPECT_EQ(SignatureList.files, Entries({"A", "B"}));
  EXPECT_EQ(test_support::ReadBytes(settingsPath + ".bak"), older);
  EXPECT_EQ(test_support::ReadBytes(settingsPath), CrLf({"Corvalith v1.01 INI", "2", "random", "0", "A", "B"}));
}

TEST_F(JournalTest, BackupIsRecoveredTheSameWay) {
  test_support::WriteBytes(settingsPath, kNew);
  test_support::WriteBytes(settingsPath + ".bak", kCut);
  test_support::WriteBytes(settingsPath + ".bak.journal", JournalText(kOld, kNew));
  ReadSettings(signatureDir);
  EXPECT_EQ(test_support::ReadBytes(settingsPath + ".bak"), kOld);
  EXPECT_EQ(test_support::ReadBytes(settingsPath), kNew);
  EXPECT_FALSE(test_support::FileExists(settingsPath + ".bak.journal"));
}

// A journal that cannot be settled (here a directory of that name, which
// neither reads nor deletes) would be held against any later list: no save
// goes ahead while it is there, and the file keeps the confirmed list.
TEST_F(JournalTest, JournalThatCannotBeSettledRefusesEverySave) {
  test_support::WriteBytes(settingsPath, kNew);
  test_support::MakeDirectory(settingsPath + ".journal\\held");
  // The file may be half written: no list is read from it.
  EXPECT_EQ(ReadSettings(signatureDir), -1);
  test_support::UseList({"later.txt"});
  EXPECT_FALSE(WriteSettings(settingsPath));
  EXPECT_EQ(test_support::ReadBytes(settingsPath), kNew);
  std::filesystem::remove_all(test_support::NativePath(settingsPath + ".journal"));
  EXPECT_EQ(ReadSettings(signatureDir), 1);
  EXPECT_EQ(SignatureList.files, Entries({"new.txt"}));
}

// The same for the backup's journal: an upgrade keeps the old bytes as the
// backup first, and a backup made over a journal that may still be applied
// could lose them, so the older file is not rewritten while it is there.
TEST_F(JournalTest, BackupJournalThatCannotBeSettledKeepsTheOlderFile) {
  const std::string older = CrLf({"2", "A", "B"});
  test_support::WriteBytes(settingsPath, older);
  test_support::MakeDirectory(settingsPath + ".bak.journal\\held");
  EXPECT_EQ(ReadSettings(signatureDir), 2);
  EXPECT_EQ(test_support::ReadBytes(settingsPath), older);
  EXPECT_FALSE(test_support::FileExists(settingsPath + ".bak"));
}

// The journal that a save in place could not remove: the save fails and
// puts the old bytes back; once the journal can go, the next save works.
TEST_F(JournalTest, JournalThatCannotBeRemovedFailsTheSaveUntilItCan) {
  test_support::WriteBytes(settingsPath, kOld);
  test_support::UseList({"new.txt"}, ChoiceMode::Sequential);
  fake.heldOpenPath = settingsPath;
  fake.Fail(test_support::Operation::kRemove, "", 1, true);
  EXPECT_FALSE(WriteSettings(settingsPath));
  EXPECT_EQ(test_support::ReadBytes(settingsPath), kOld);
  EXPECT_FALSE(WriteSettings(settingsPath));  // the journal is still there
  fake.faults.clear();
  EXPECT_TRUE(WriteSettings(settingsPath));
  EXPECT_EQ(test_support::ReadBytes(settingsPath), kNew);
  ReadSettings(signatureDir);
  EXPECT_EQ(SignatureList.files, Entries({"new.txt"}));
  // What the failed removals left, start-up clears.
  EXPECT_EQ(test_support::FilesIn(signatureDir), std::vector<std::string>({"Corvalith.ini", "Corvalith.ini.lock"}));
}

// While a journal cannot be put back, the half-written file is no list,
// and a save first puts the journal back: one made over it would be undone
// by the next start-up.
TEST_F(JournalTest, SaveAfterARecoveryThatFailedIsNotUndone) {
  test_support::WriteBytes(settingsPath + ".journal", JournalText(kOld, kNew));
  test_support::WriteBytes(settingsPath, kCut);
  fake.FailAfter(test_support::Operation::kWrite, 5, settingsPath, true);
  EXPECT_EQ(ReadSettings(signatureDir), -1);
  EXPECT_FALSE(SignatureList.files.has_value());

  test_support::UseList({"later.txt"});
  EXPECT_FALSE(WriteSettings(settingsPath));
  EXPECT_EQ(test_support::ReadBytes(settingsPath + ".journal"), JournalText(kOld, kNew));

  fake.faults.clear();
  ASSERT_TRUE(WriteSettings(settingsPath));
  EXPECT_EQ(ReadSettings(signatureDir), 1);
  EXPECT_EQ(SignatureList.files, Entries({"later.txt"}));
  // The old list, put back first, is what the backup keeps.
  EXPECT_EQ(test_support::ReadBytes(settingsPath + ".bak"), kOld);
}

// A start-up that cannot write the old bytes back keeps the journal, so
// that the next one can.
TEST_F(JournalTest, JournalStaysUntilTheOldBytesAreBack) {
  test_support::WriteBytes(settingsPath + ".journal", JournalText(kOld, kNew));
  test_support::WriteBytes(settingsPath, kCut);
  fake.FailAfter(test_support::Operation::kWrite, 5, settingsPath);
  ReadSettings(signatureDir);
  EXPECT_EQ(test_support::ReadBytes(settingsPath + ".journal"), JournalText(kOld, kNew));

  EXPECT_EQ(ReadSettings(signatureDir), 2);
  EXPECT_EQ(SignatureList.files, Entries({"old-a.txt", "old-b.txt"}));
  EXPECT_EQ(test_support::ReadBytes(settingsPath), kOld);
  EXPECT_EQ(test_support::FilesIn(signatureDir), std::vector<std::string>({"Corvalith.ini", "Corvalith.ini.lock"}));
}

// What a killed save leaves is found whatever its letter case, and only
// that is touched: a look that missed a journal would let a half-written
// file stand as a list.
TEST_F(JournalTest, StartUpSettlesWhatKilledSavesLeftInAnyLetterCase) {
  test_support::WriteBytes(settingsPath, kCut);
  test_support::WriteBytes(signatureDir + "\\CORVALITH.INI.JOURNAL", JournalText(kOld, kNew));
  // The journal of a backup deleted since is only removed.
  test_support::WriteBytes(signatureDir + "\\corvalith.ini.BAK.journal", JournalText(kOld, kNew));
  for (const char* name : {"Corvalith.ini.4711-0.tmp", "corvalith.INI.bak.4711-1.TMP", "Corvalith.ini.tmp",
                           "Corvalith.ini.x-1.tmp", "other.ini.4711-2.tmp"}) {
    test_support::WriteBytes(signatureDir + "\\" + name, "left");
  }
  EXPECT_EQ(ReadSettings(signatureDir), 2);
  EXPECT_EQ(test_support::ReadBytes(settingsPath), kOld);
  EXPECT_EQ(test_support::FilesIn(signatureDir),
            std::vector<std::string>({"Corvalith.ini", "Corvalith.ini.lock", "Corvalith.ini.tmp",
                                      "Corvalith.ini.x-1.tmp", "other.ini.4711-2.tmp"}));
}

// A directory that cannot be looked into may hold a journal all the same:
// each is then opened as if the look had found it.
TEST_F(JournalTest, JournalIsSettledWhenTheLookFails) {
  test_support::WriteBytes(settingsPath, kCut);
  test_support::WriteBytes(settingsPath + ".journal", JournalText(kOld, kNew));
  test_support::WriteBytes(settingsPath + ".bak", kCut);
  test_support::WriteBytes(settingsPath + ".bak.journal", JournalText(kOld, kNew));
  fake.Fail(test_support::Operation::kTidy, "", 1, true);
  EXPECT_EQ(ReadSettings(signatureDir), 2);
  EXPECT_EQ(test_support::ReadBytes(settingsPath), kOld);
  EXPECT_EQ(test_support::ReadBytes(settingsPath + ".bak"), kOld);
  EXPECT_FALSE(test_support::FileExists(settingsPath + ".journal"));
  EXPECT_FALSE(test_support::FileExists(settingsPath + ".bak.journal"));
}

// What one look tells of the names beside a file: which of them are there
// in any letter case (none in a directory that is not there), and the
// temporaries of saves of the file and of each of those names removed.
TEST(TidyBeside, TellsWhatIsThereAndRemovesOnlyTheTemporaries) {
  struct Case {
    const char* name;
    std::vector<std::string> present;
    std::vector<bool> there;  // .journal, .bak, .bak.journal
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"Nothing", {}, {false, false, false}, {}},
      {"OnlyTheFile", {"Corvalith.ini"}, {false, false, false}, {"Corvalith.ini"}},
      {"OtherLetterCase",
       {"CORVALITH.INI", "corvalith.ini.BAK", "Corvalith.Ini.Bak.Journal"},
       {false, true, true},
       {"CORVALITH.INI", "Corvalith.Ini.Bak.Journal", "corvalith.ini.BAK"}},
      {"Temporaries",
       {"Corvalith.ini", "Corvalith.ini.12-3.tmp", "CORVALITH.INI.BAK.7-0.TMP", "Corvalith.ini.journal",
        "Corvalith.ini.12-.tmp", "Corvalith.ini.1-2.tmp.keep", "Corvalith.inix.1-2.tmp", "Other.ini.1-2.tmp"},
       {true, false, false},
       {"Corvalith.ini", "Corvalith.ini.1-2.tmp.keep", "Corvalith.ini.12-.tmp", "Corvalith.ini.journal",
        "Corvalith.inix.1-2.tmp", "Other.ini.1-2.tmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    for (const std::string& name : c.present) test_support::WriteBytes(dir / name, name);
    EXPECT_EQ(platform::NativePlatform().TidyBeside(dir / "Corvalith.ini", {".journal", ".bak", ".bak.journal"}),
              c.there);
    EXPECT_EQ(test_support::FilesIn(dir.path()), c.left);
  }
  test_support::TempDir dir;
  EXPECT_EQ(platform::NativePlatform().TidyBeside(dir / "missing\\Corvalith.ini", {".journal"}),
            std::vector<bool>({false}));
}

#if defined(_WIN32)
// A program holds the file with read sharing only: the save cannot write
// it, by a new file or in place, and says so; it leaves no journal, so once
// the program has closed it the next save stands, also after start-up.
TEST_F(JournalTest, FileHeldWithoutWriteSharingLeavesNoJournalBehind) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test_support::WriteBytes(settingsPath, kOld);
    HANDLE held = CreateFileA(settingsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    test_support::UseList({"new.txt"}, ChoiceMode::Sequential);
    EXPECT_FALSE(WriteSettings(settingsPath));
    EXPECT_FALSE(test_support::FileExists(settingsPath + ".journal"));
    CloseHandle(held);
    EXPECT_TRUE(WriteSettings(settingsPath));
    ReadSettings(signatureDir);
    EXPECT_EQ(SignatureList.files, Entries({"new.txt"}));
    EXPECT_EQ(test_support::ReadBytes(settingsPath), kNew);
  }
}
#endif

}  // namespace
}  // namespace corvalith
