#include "core/settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/signature_list.hpp"
#include "support/core_test.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;
using Entries = std::optional<std::vector<std::string>>;

const std::string kEmptyList = CrLf({"Corvalith v1.01 INI", "0", "random", "0"});
const std::string kErr =
    "\xA1"
    "Error reading INI file!";
const std::string kUpd = "Updating Corvalith v1.0 INI file";

struct ReadCase {
  const char* name;
  std::optional<std::string> file;  // none: no settings file
  int32_t count;
  ChoiceMode mode;
  int32_t lastIndex;
  Entries files;
  std::vector<std::string> messages;
  std::optional<std::string> rewritten;  // none: the file must stay as it was
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const std::string kLong(1500, 'L');
const std::string kLongWord(2000, 'w');

const ReadCase kReadCases[] = {
    {"NoFile", std::nullopt, 0, ChoiceMode::Random, 0, std::nullopt, {}, kEmptyList},
    {"Current",
     CrLf({"Corvalith v1.01 INI", "2", "sequential", "1", "work.txt", "C:\\Sig\\home.txt"}),
     2,
     ChoiceMode::Sequential,
     1,
     Entries({"work.txt", "C:\\Sig\\home.txt"}),
     {},
     std::nullopt},
    {"HeaderInOtherCase",
     CrLf({"CORVALITH v1.01 ini", "1", "random", "0", "a.txt"}),
     1,
     ChoiceMode::Random,
     0,
     Entries({"a.txt"}),
     {},
     std::nullopt},
    {"Older",
     CrLf({"2", "A", "B"}),
     2,
     ChoiceMode::Random,
     0,
     Entries({"A", "B"}),
     {kUpd},
     CrLf({"Corvalith v1.01 INI", "2", "random", "0", "A", "B"})},
    {"ZeroBytes", "", 0, ChoiceMode::Random, 0, std::nullopt, {kErr, kUpd}, kEmptyList},
    {"OlderCountUnreadable", CrLf({"hello", "A"}), 0, ChoiceMode::Random, 0, std::nullopt, {kErr, kUpd}, kEmptyList},
    {"HeaderLongerThanBuffer",
     std::string(2000, 'h') + "\r\n",
     0,
     ChoiceMode::Random,
     0,
     std::nullopt,
     {kErr, kUpd},
     kEmptyList},
    {"EndsAfterHeader",
     CrLf({"Corvalith v1.01 INI"}),
     0,
     ChoiceMode::Random,
     0,
     std::nullopt,
     {kErr, kErr, kErr},
     std::nullopt},
    {"BlankLinesSkipped",
     CrLf({"Corvalith v1.01 INI", "2", "random", "0", "A", "", "B"}),
     2,
     ChoiceMode::Random,
     0,
     Entries({"A", "B"}),
     {},
     std::nullopt},
    {"FewerEntriesThanCount",
     CrLf({"Corvalith v1.01 INI", "3", "random", "0", "A", "B"}),
     3,
     ChoiceMode::Random,
     0,
     Entries({"A", "B", ""}),
     {},
     std::nullopt},
    {"MoreEntriesThanCount",
     CrLf({"Corvalith v1.01 INI", "1", "random", "0", "A", "B", "C"}),
     1,
     ChoiceMode::Random,
     0,
     Entries({"A"}),
     {},
     std::nullopt},
    {"LastEntryWithoutLineEnd",
     CrLf({"Corvalith v1.01 INI", "2", "random", "0", "A"}) + "B",
     2,
     ChoiceMode::Random,
     0,
     Entries({"A", "B"}),
     {},
     std::nullopt},
    {"NegativeCount",
     CrLf({"Corvalith v1.01 INI", "-2", "random", "0", "A"}),
     -2,
     ChoiceMode::Random,
     0,
     std::nullopt,
     {},
     std::nullopt},
    {"ModeWordInAnyCase",
     CrLf({"Corvalith v1.01 INI", "0", "SeQuEnTiAl", "0"}),
     0,
     ChoiceMode::Sequential,
     0,
     std::nullopt,
     {},
     std::nullopt},
    {"ShortenedModeWord",
     CrLf({"Corvalith v1.01 INI", "0", "seq", "0"}),
     0,
     ChoiceMode::Random,
     0,
     std::nullopt,
     {},
     std::nullopt},
    {"NumberAsModeWord",
     CrLf({"Corvalith v1.01 INI", "0", "1", "0"}),
     0,
     ChoiceMode::Random,
     0,
     std::nullopt,
     {},
     std::nullopt},
    {"OverlongModeWordIsConsumed",
     CrLf({"Corvalith v1.01 INI", "0"}) + kLongWord + "sequential\r\n4\r\n",
     0,
     ChoiceMode::Random,
     4,
     std::nullopt,
     {},
     std::nullopt},
    {"BlankAndWordAfterLastIndex",
     CrLf({"Corvalith v1.01 INI", "2", "random", "0 extra", "A"}),
     2,
     ChoiceMode::Random,
     0,
     Entries({" extra", "A"}),
     {},
     std::nullopt},
    {"EndsWithLastIndex",
     CrLf({"Corvalith v1.01 INI", "2", "random"}) + "3",
     2,
     ChoiceMode::Random,
     3,
     Entries({"", ""}),
     {kErr},
     std::nullopt},
    {"WordForLastIndex",
     CrLf({"Corvalith v1.01 INI", "2", "random", "word", "A"}),
     2,
     ChoiceMode::Random,
     0,
     Entries({"word", "A"}),
     {kErr},
     std::nullopt},
    {"CountNotANumber",
     CrLf({"Corvalith v1.01 INI", "x", "random", "0"}),
     0,
     ChoiceMode::Random,
     0,
     std::nullopt,
     {kErr, kErr},
     std::nullopt},
    {"CountOverflows",
     CrLf({"Corvalith v1.01 INI", "99999999999", "random", "0"}),
     0,
     ChoiceMode::Random,
     0,
     std::nullopt,
     {kErr},
     std::nullopt},
    {"EntryLongerThanBuffer",
     CrLf({"Corvalith v1.01 INI", "3", "random", "0", kLong.c_str(), "B"}),
     3,
     ChoiceMode::Random,
     0,
     Entries({kLong.substr(0, 1023), kLong.substr(1023), "B"}),
     {},
     std::nullopt},
    // The header is compared as a string, which ends at a NUL: what follows
    // the NUL does not count, however long the line is.
    {"HeaderNulThenOverlongLine",
     std::string("Corvalith v1.01 INI\0", 20) + std::string(1100, 'L') + "\r\n" + CrLf({"2", "random", "0", "A"}),
     0,
     ChoiceMode::Random,
     2,
     std::nullopt,
     {kErr},
     std::nullopt},
    {"CountMemoryCannotHold",
     CrLf({"Corvalith v1.01 INI", "2147483647", "random", "0", "A"}),
     0,
     ChoiceMode::Random,
     0,
     std::nullopt,
     {kErr},
     std::nullopt},
    {"OlderCountMemoryCannotHold",
     CrLf({"2147483647", "A"}),
     0,
     ChoiceMode::Random,
     0,
     std::nullopt,
     {kErr, kUpd},
     kEmptyList},
};

// What the signature directory holds after the settings were read or
// written: the file, the lock beside it, and the backup where one was made;
// no temporary file and no journal.
std::vector<std::string> StrayFree(bool backedUp) {
  std::vector<std::string> names{"Corvalith.ini"};
  if (backedUp) names.push_back("Corvalith.ini.bak");
  names.push_back("Corvalith.ini.lock");
  return names;
}

class ReadSettingsTest : public test_support::CoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadSettingsTest, FillsTheListAndKeepsTheFileRight) {
  const ReadCase& c = GetParam();
  if (c.file) test_support::WriteBytes(settingsPath, *c.file);
  // What an earlier start-up of the process left counts for nothing.
  SignatureList.mode = ChoiceMode::Sequential;
  SignatureList.lastIndex = 9;

  EXPECT_EQ(ReadSettings(signatureDir), c.count);

  EXPECT_EQ(SignatureList.count, c.count);
  EXPECT_EQ(SignatureList.mode, c.mode);
  EXPECT_EQ(SignatureList.lastIndex, c.lastIndex);
  EXPECT_EQ(SignatureList.files, c.files);
  EXPECT_EQ(fake.messages, c.messages);
  EXPECT_EQ(test_support::ReadBytes(settingsPath), c.rewritten ? *c.rewritten : *c.file);
  // A rewritten file that held something keeps its old content beside it.
  bool backedUp = false;
  std::string backup = test_support::ReadBytes(settingsPath + ".bak", &backedUp);
  EXPECT_EQ(backedUp, c.file && c.rewritten);
  if (backedUp) {
    EXPECT_EQ(backup, *c.file);
  }
  EXPECT_EQ(test_support::FilesIn(signatureDir), StrayFree(backedUp));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadSettingsTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

class SettingsFileTest : public ReadSettingsTest {};

TEST_F(SettingsFileTest, FileThatCannotBeOpenedIsNeverReplaced) {
  const std::string original = CrLf({"Corvalith v1.01 INI", "1", "random", "0", "keep.txt"});
  test_support::WriteBytes(settingsPath, original);
  fake.refusedPath = settingsPath;
  fake.refusedError = platform::OpenError::kOther;

  // No list was read: the dialog will say so.
  EXPECT_EQ(ReadSettings(signatureDir), -1);
  EXPECT_EQ(fake.messages, std::vector<std::string>{kErr});
  EXPECT_FALSE(SignatureList.files.has_value());
  EXPECT_EQ(test_support::ReadBytes(settingsPath), original);

  // The dialog's save cannot keep a copy of what it cannot read, so it
  // does not write at all.
  test_support::UseList({"new.txt"});
  EXPECT_FALSE(WriteSettings(settingsPath));
  EXPECT_EQ(test_support::ReadBytes(settingsPath), original);
  EXPECT_FALSE(test_support::FileExists(settingsPath + ".bak"));
}

TEST_F(SettingsFileTest, SaveOverARefusedCountKeepsTheFormerBytes) {
  const std::string original = CrLf({"Corvalith v1.01 INI", "2147483647", "random", "0", "a.txt", "b.txt"});
  test_support::WriteBytes(settingsPath, original);
  EXPECT_EQ(ReadSettings(signatureDir), 0);
  EXPECT_EQ(test_support::ReadBytes(settingsPath), original);

  test_support::UseList({"new.txt"});
  ASSERT_TRUE(WriteSettings(settingsPath));
  EXPECT_EQ(test_support::ReadBytes(settingsPath + ".bak"), original);
  EXPECT_EQ(test_support::ReadBytes(settingsPath), CrLf({"Corvalith v1.01 INI", "1", "random", "0", "new.txt"}));

  // Once saved, the file holds the user's list: the next save keeps no copy.
  test_support::WriteBytes(settingsPath + ".bak", "earlier");
  ASSERT_TRUE(WriteSettings(settingsPath));
  EXPECT_EQ(test_support::ReadBytes(settingsPath + ".bak"), "earlier");
}

TEST_F(SettingsFileTest, MissingDirectoryWritesNothing) {
  EXPECT_EQ(ReadSettings(dir / "absent"), 0);
  EXPECT_TRUE(fake.messages.empty());
  EXPECT_FALSE(test_support::DirectoryExists(dir / "absent"));
}

TEST_F(SettingsFileTest, WritesEveryField) {
  struct Case {
    int32_t count;
    ChoiceMode mode;
    int32_t lastIndex;
    std::vector<std::string> entries;
    std::string expected;
  };
  const Case cases[] = {
      {0, ChoiceMode::Random, 0, {}, kEmptyList},
      {-1, ChoiceMode::Random, 0, {}, CrLf({"Corvalith v1.01 INI", "-1", "random", "0"})},
      {2,
       ChoiceMode::Sequential,
       1,
       {"work.txt", "C:\\Sig\\home.txt"},
       CrLf({"Corvalith v1.01 INI", "2", "sequential", "1", "work.txt", "C:\\Sig\\home.txt"})},
      {2, static_cast<ChoiceMode>(7), -3, {"", "b"}, CrLf({"Corvalith v1.01 INI", "2", "random", "-3", "", "b"})},
  };
  for (const Case& c : cases) {
    SignatureList.count = c.count;
    ReplaceSignatureFiles();
    for (size_t i = 0; i < c.entries.size(); ++i) (*SignatureList.files)[i] = c.entries[i];
    SignatureList.mode = c.mode;
    SignatureList.lastIndex = c.lastIndex;
    EXPECT_TRUE(WriteSettings(settingsPath));
    EXPECT_EQ(test_support::ReadBytes(settingsPath), c.expected);
  }
}

// Each step of a save made to fail: the file holds the whole new list or,
// when the save reports failure, exactly the old one, and nothing of the
// save is left beside it.
struct SaveFault {
  const char* name;
  void (*arrange)(test_support::FakePlatform&, const std::string& settingsPath);
  bool saved;
};

const SaveFault kSaveFaults[] = {
    {"NoFault", [](test_support::FakePlatform&, const std::string&) {}, true},
    {"WriteFailsAtOnce", [](test_support::FakePlatform& f, const std::string&) { f.writeBudget = 0; }, false},
    {"WriteFailsMidway", [](test_support::FakePlatform& f, const std::string&) { f.writeBudget = 30; }, false},
    {"FlushFails", [](test_support::FakePlatform& f, const std::string&) { f.failFlush = true; }, false},
    {"CloseFails", [](test_support::FakePlatform& f, const std::string&) { f.failClose = true; }, false},
    {"ReplaceFails", [](test_support::FakePlatform& f, const std::string&) { f.failReplace = true; }, false},
    {"NoLockFile", [](test_support::FakePlatform& f, const std::string&) { f.failLock = true; }, true},
    // No new file can be made beside it (a read-only directory): written in
    // place, as a plain save would.
    {"NoTemporaryFile", [](test_support::FakePlatform& f, const std::string&) { f.failTemporary = true; }, true},
    // Held open by another program: written in place.
    {"HeldOpen", [](test_support::FakePlatform& f, const std::string& p) { f.heldOpenPath = p; }, true},
    {"HeldOpenWriteFailsMidway",
     [](test_support::FakePlatform& f, const std::string& p) {
       f.heldOpenPath = p;
       f.inPlaceBudget = 30;
     },
     false},
    {"HeldOpenFlushFails",
     [](test_support::FakePlatform& f, const std::string& p) {
       f.heldOpenPath = p;
       f.failFlush = true;
     },
     false},
    // The old bytes cannot be read to keep them: nothing is written.
    {"HeldOpenOldBytesUnreadable",
     [](test_support::FakePlatform& f, const std::string& p) {
       f.heldOpenPath = p;
       f.unreadablePath = p;
       f.readableBytes = 10;
     },
     false},
};

class SaveFaultTest : public ReadSettingsTest {};

TEST_F(SaveFaultTest, LeavesTheNewListOrExactlyTheOldOne) {
  const std::string original = CrLf({"Corvalith v1.01 INI", "1", "random", "0", "old.txt"});
  const std::string updated = CrLf({"Corvalith v1.01 INI", "3", "random", "0", "new-a.txt", "new-b.txt", "new-c.txt"});
  for (const SaveFault& fault : kSaveFaults) {
    test_support::UseList({"new-a.txt", "new-b.txt", "new-c.txt"});
    test_support::WriteBytes(settingsPath, original);
    platform::NativePlatform().Remove(settingsPath + ".lock");
    {
      test_support::FakePlatform fake;
      fault.arrange(fake, settingsPath);
      EXPECT_EQ(WriteSettings(settingsPath), fault.saved) << fault.name;
    }
    EXPECT_EQ(test_support::ReadBytes(settingsPath), fault.saved ? updated : original) << fault.name;
    std::vector<std::string> left = test_support::FilesIn(signatureDir);
    left.erase(std::remove(left.begin(), left.end(), "Corvalith.ini.lock"), left.end());
    EXPECT_EQ(left, std::vector<std::string>{"Corvalith.ini"}) << fault.name;
  }
}

TEST_F(SettingsFileTest, OlderFileIsNotRewrittenWhenItsCopyCannotBeKept) {
  const std::string original = CrLf({"1", "A"});
  test_support::WriteBytes(settingsPath, original);
  // No file can be put in the backup's place: a directory has it.
  test_support::MakeDirectory(settingsPath + ".bak");
  ReadSettings(signatureDir);
  EXPECT_EQ(SignatureList.files, Entries({"A"}));
  EXPECT_EQ(test_support::ReadBytes(settingsPath), original);
  EXPECT_FALSE(test_support::FileExists(settingsPath + ".bak"));
}

TEST_F(SettingsFileTest, RoundTripMovesEmptyEntriesToTheEnd) {
  test_support::UseList({"", "A", "B"});
  ASSERT_TRUE(WriteSettings(settingsPath));
  ReadSettings(signatureDir);
  EXPECT_EQ(SignatureList.files, Entries({"A", "B", ""}));
  EXPECT_TRUE(fake.messages.empty());
}

}  // namespace
}  // namespace corvalith
