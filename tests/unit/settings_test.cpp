#include "core/settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/save_journal.hpp"
#include "core/signature_list.hpp"
#include "support/core_test.hpp"
#include "support/same_bytes.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;
using test_support::FakePlatform;
using test_support::Operation;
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
// Empty lines from the end of the last index's line (35 bytes in) up to
// byte 65535, the last of the first read.
std::string EmptyLines(size_t bytes) {
  std::string lines;
  for (size_t i = 0; i < bytes / 2; ++i) lines += "\r\n";
  return lines;
}
const std::string kPadding = EmptyLines(65535 - 35);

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

// The bytes as text mode reads them: a CR LF pair ends a line, and so does
// a lone LF; every other byte, a lone CR, Ctrl-Z and NUL among them, stays
// in the line (a NUL ends the entry's string, not the line).
TEST_F(SettingsFileTest, ParsesTheBytesAsTextModeReadsThem) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> entries;
  };
  const std::string head = CrLf({"Corvalith v1.01 INI", "2", "random", "0"});
  const Case cases[] = {
      {"LoneLineFeedsEndLines", "Corvalith v1.01 INI\n2\nrandom\n0\nA\nB", {"A", "B"}},
      {"LoneCarriageReturnsStay", head + CrLf({"a\rb\r", "c\r\r"}), {"a\rb\r", "c\r\r"}},
      {"CtrlZStays",
       head + "a\x1a" + CrLf({"b", "c"}),
       {"a\x1a"
        "b",
        "c"}},
      {"NulEndsTheEntryNotTheLine", head + std::string("a\0b\r\nc\r\n", 8), {"a", "c"}},
  };
  for (const Case& c : cases) {
    const SettingsRead read = ParseSettings(c.bytes);
    EXPECT_TRUE(read.current) << c.name;
    EXPECT_TRUE(read.whole) << c.name;
    EXPECT_EQ(read.faults, 0) << c.name;
    EXPECT_EQ(SignatureList.files, Entries(c.entries)) << c.name;
    EXPECT_TRUE(fake.messages.empty()) << c.name;
  }
}

// Each read-error message the parse shows is counted in what it returns,
// for a reader that must know without seeing the messages.
TEST_F(SettingsFileTest, ParseCountsTheReadErrorsItShows) {
  const struct {
    const char* name;
    std::string bytes;
    int faults;
  } cases[] = {
      {"Whole", CrLf({"Corvalith v1.01 INI", "1", "sequential", "0", "a.txt"}), 0},
      {"LastIndexNoNumber", CrLf({"Corvalith v1.01 INI", "1", "sequential", "x"}), 1},
      {"EndsAfterTheHeader", CrLf({"Corvalith v1.01 INI"}), 3},
      {"CountRefused", CrLf({"Corvalith v1.01 INI", "2147483647", "random", "0"}), 1},
  };
  for (const auto& c : cases) {
    fake.messages.clear();
    EXPECT_EQ(ParseSettings(c.bytes).faults, c.faults) << c.name;
    EXPECT_EQ(fake.messages.size(), static_cast<size_t>(c.faults)) << c.name;
  }
}

// The file is read 64 KiB at a time: a pair across two reads is still one
// line end, and a CR that ends a read alone is still a CR.
TEST_F(SettingsFileTest, LineEndsAcrossReadsAreReadWhole) {
  const std::string head = CrLf({"Corvalith v1.01 INI", "1", "random", "0"}) + kPadding;
  for (const auto& [bytes, entry] : {std::pair<std::string, std::string>{head + "\r\nA\r\n", "A"},
                                     std::pair<std::string, std::string>{head + "\rz\r\n", "\rz"}}) {
    test_support::WriteBytes(settingsPath, bytes);
    EXPECT_EQ(ReadSettings(signatureDir), 1);
    EXPECT_EQ(SignatureList.files, Entries({entry}));
  }
}

TEST_F(SettingsFileTest, FileThatCannotBeOpenedIsNeverReplaced) {
  const std::string original = CrLf({"Corvalith v1.01 INI", "1", "random", "0", "keep.txt"});
  test_support::WriteBytes(settingsPath, original);
  fake.Fail(Operation::kOpen, settingsPath, 1, true);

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

// Whatever a hand-edited file held that the list does not, its first save
// keeps beside it byte for byte; a file read line for line keeps no copy.
TEST_F(SettingsFileTest, SaveOverAFileNotReadLineForLineKeepsTheFormerBytes) {
  const struct {
    const char* name;
    std::string bytes;
    bool backedUp;
  } cases[] = {
      {"NegativeCountAboveEntries", CrLf({"Corvalith v1.01 INI", "-3", "random", "0", "a.txt", "b.txt"}), true},
      {"NegativeCountAlone", CrLf({"Corvalith v1.01 INI", "-1", "random", "0"}), true},
      {"CountOverflows", CrLf({"Corvalith v1.01 INI", "99999999999", "random", "0", "a.txt"}), true},
      {"LastIndexNoNumber", CrLf({"Corvalith v1.01 INI", "2", "sequential", "abc", "a.txt", "b.txt"}), true},
      {"LinesBeyondTheCount", CrLf({"Corvalith v1.01 INI", "1", "random", "0", "a.txt", "b.txt"}), true},
      {"ZeroCountAboveEntries", CrLf({"Corvalith v1.01 INI", "0", "random", "0", "a.txt"}), true},
      {"BlanksBeyondTheCount", CrLf({"Corvalith v1.01 INI", "1", "random", "0", "a.txt", "  "}), true},
      {"Clean", CrLf({"Corvalith v1.01 INI", "2", "sequential", "1", "a.txt", "b.txt"}), false},
      {"CleanWithEmptyLines", CrLf({"Corvalith v1.01 INI", "2", "RANDOM", "0", "", "a.txt", "", "b.txt", "", ""}),
       false},
      {"CleanFewerEntriesThanTheCount", "Corvalith v1.01 INI\n3\nrandom\n0\na.txt\n", false},
      {"CleanEmptyList", kEmptyList, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(test_support::NativePath(settingsPath + ".bak").c_str());
    test_support::WriteBytes(settingsPath, c.bytes);
    ReadSettings(signatureDir);
    EXPECT_EQ(test_support::ReadBytes(settingsPath), c.bytes);

    test_support::UseList({"new.txt"});
    ASSERT_TRUE(WriteSettings(settingsPath));
    EXPECT_EQ(test_support::ReadBytes(settingsPath), CrLf({"Corvalith v1.01 INI", "1", "random", "0", "new.txt"}));
    bool backedUp = false;
    const std::string backup = test_support::ReadBytes(settingsPath + ".bak", &backedUp);
    EXPECT_EQ(backedUp, c.backedUp);
    if (c.backedUp) {
      EXPECT_EQ(backup, c.bytes);
    }
  }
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
  std::string big(200 * 1024, 'y');
  big[100] = '\n';
  std::string bigOnDisk = big;
  bigOnDisk.replace(100, 1, "\r\n");
  const Case cases[] = {
      {0, ChoiceMode::Random, 0, {}, kEmptyList},
      {-1, ChoiceMode::Random, 0, {}, CrLf({"Corvalith v1.01 INI", "-1", "random", "0"})},
      {2,
       ChoiceMode::Sequential,
       1,
       {"work.txt", "C:\\Sig\\home.txt"},
       CrLf({"Corvalith v1.01 INI", "2", "sequential", "1", "work.txt", "C:\\Sig\\home.txt"})},
      {2, static_cast<ChoiceMode>(7), -3, {"", "b"}, CrLf({"Corvalith v1.01 INI", "2", "random", "-3", "", "b"})},
      // Every LF becomes CR LF, as text mode writes it, in short and long
      // entries alike.
      {1, ChoiceMode::Random, 0, {"a\nb"}, CrLf({"Corvalith v1.01 INI", "1", "random", "0", "a\r\nb"})},
      {1, ChoiceMode::Random, 0, {big}, CrLf({"Corvalith v1.01 INI", "1", "random", "0"}) + bigOnDisk + "\r\n"},
  };
  for (const Case& c : cases) {
    SignatureList.count = c.count;
    ReplaceSignatureFiles();
    for (size_t i = 0; i < c.entries.size(); ++i) (*SignatureList.files)[i] = c.entries[i];
    SignatureList.mode = c.mode;
    SignatureList.lastIndex = c.lastIndex;
    EXPECT_TRUE(test_support::SameBytes(FormatSettings(), c.expected));
    EXPECT_TRUE(WriteSettings(settingsPath));
    EXPECT_TRUE(test_support::SameBytes(test_support::ReadBytes(settingsPath), c.expected));
  }
}

TEST_F(SettingsFileTest, DirectoryIsNoSettingsFile) {
  test_support::MakeDirectory(settingsPath);
  EXPECT_EQ(ReadSettings(signatureDir), -1);
  EXPECT_EQ(fake.messages, std::vector<std::string>{kErr});
  EXPECT_TRUE(test_support::DirectoryExists(settingsPath));
}

TEST_F(SettingsFileTest, NameInAnyCaseIsTheSettingsFile) {
  test_support::WriteBytes(signatureDir + "\\CORVALITH.INI", CrLf({"Corvalith v1.01 INI", "1", "random", "0", "x"}));
  EXPECT_EQ(ReadSettings(signatureDir), 1);
  EXPECT_EQ(SignatureList.files, Entries({"x"}));
}

TEST_F(SettingsFileTest, SaveIntoAMissingDirectoryFails) {
  test_support::UseList({"a.txt"});
  EXPECT_FALSE(WriteSettings(dir / "absent\\Corvalith.ini"));
  EXPECT_FALSE(test_support::DirectoryExists(dir / "absent"));
}

// Each step of a save made to fail: the file holds the whole new list or,
// when the save reports failure, exactly the old one, and nothing of the
// save is left beside it.
struct SaveFault {
  const char* name;
  void (*arrange)(FakePlatform&, const std::string& settingsPath);
  bool saved;
};

const SaveFault kSaveFaults[] = {
    {"NoFault", [](FakePlatform&, const std::string&) {}, true},
    {"WriteFailsAtOnce", [](FakePlatform& f, const std::string&) { f.FailAfter(Operation::kWrite, 0); }, false},
    {"WriteFailsMidway", [](FakePlatform& f, const std::string&) { f.FailAfter(Operation::kWrite, 30); }, false},
    {"FlushFails", [](FakePlatform& f, const std::string&) { f.Fail(Operation::kFlush, "", 1, true); }, false},
    {"CloseFails", [](FakePlatform& f, const std::string&) { f.Fail(Operation::kClose, "", 1, true); }, false},
    {"ReplaceFails", [](FakePlatform& f, const std::string&) { f.Fail(Operation::kReplace, "", 1, true); }, false},
    {"NoLockFile", [](FakePlatform& f, const std::string&) { f.Fail(Operation::kLock, "", 1, true); }, true},
    // No new file can be made beside it (a read-only directory): written in
    // place, as a plain save would.
    {"NoTemporaryFile", [](FakePlatform& f, const std::string&) { f.Fail(Operation::kCreateTemporary, "", 1, true); },
     true},
    // Held open by another program: written in place.
    {"HeldOpen", [](FakePlatform& f, const std::string& p) { f.heldOpenPath = p; }, true},
    {"HeldOpenWriteFailsMidway",
     [](FakePlatform& f, const std::string& p) {
       f.heldOpenPath = p;
       f.FailAfter(Operation::kWrite, 30, p);
     },
     false},
    {"HeldOpenFlushFails",
     [](FakePlatform& f, const std::string& p) {
       f.heldOpenPath = p;
       f.Fail(Operation::kFlush, "", 1, true);
     },
     false},
    // Without a journal (nothing can be made beside the file) the old
    // bytes in memory undo the failed write.
    {"HeldOpenNoJournalWriteFailsMidway",
     [](FakePlatform& f, const std::string& p) {
       f.heldOpenPath = p;
       f.Fail(Operation::kCreateTemporary, "", 1, true);
       f.FailAfter(Operation::kWrite, 30, p);
     },
     false},
    // The old bytes cannot be read to keep them: nothing is written.
    {"HeldOpenOldBytesUnreadable",
     [](FakePlatform& f, const std::string& p) {
       f.heldOpenPath = p;
       f.FailAfter(Operation::kRead, 10, p);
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

// The order of a save's steps, from the fake's log: what a power cut or a
// kill between two of them leaves must be the old file or the new one.
class SaveOrderTest : public test_support::CoreTest {
 protected:
  // Where in the log the first (or, with `last`, the last) call of
  // `operation` on a path for which `matches` holds stands; the log's size
  // when there is none.
  template <typename Matches>
  size_t Find(Operation operation, Matches matches, bool last = false) const {
    size_t found = fake.log.size();
    for (size_t i = 0; i < fake.log.size(); ++i) {
      if (fake.log[i].operation != operation || !matches(fake.log[i].path)) continue;
      found = i;
      if (!last) break;
    }
    return found;
  }
  size_t Find(Operation operation, const std::string& path, bool last = false) const {
    return Find(
        operation, [&path](const std::string& p) { return p == path; }, last);
  }

  const std::string journal = settingsPath + ".journal";
};

bool IsTemporary(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0; }

TEST_F(SaveOrderTest, NewFileIsDurableBeforeItTakesThePlace) {
  test_support::WriteBytes(settingsPath, CrLf({"Corvalith v1.01 INI", "1", "random", "0", "old.txt"}));
  test_support::UseList({"new.txt"});
  ASSERT_TRUE(WriteSettings(settingsPath));
  const size_t flushed = Find(Operation::kFlush, IsTemporary);
  const size_t closed = Find(Operation::kClose, IsTemporary);
  const size_t replaced = Find(Operation::kReplace, settingsPath);
  ASSERT_LT(replaced, fake.log.size());
  EXPECT_LT(flushed, closed);
  EXPECT_LT(closed, replaced);
}

// Written in place, the old bytes are in the journal before the first byte
// is written over them, and stay there until the last is durable.
TEST_F(SaveOrderTest, InPlaceSaveKeepsTheJournalUntilTheWriteIsDurable) {
  test_support::WriteBytes(settingsPath, CrLf({"Corvalith v1.01 INI", "1", "random", "0", "old.txt"}));
  test_support::UseList({"new.txt"});
  fake.heldOpenPath = settingsPath;
  ASSERT_TRUE(WriteSettings(settingsPath));
  const size_t journaled = Find(Operation::kReplace, journal);
  const size_t firstWrite = Find(Operation::kWrite, settingsPath);
  const size_t flushed = Find(Operation::kFlush, settingsPath, true);
  const size_t removed = Find(Operation::kRemove, journal);
  ASSERT_LT(removed, fake.log.size());
  EXPECT_LT(journaled, firstWrite);
  EXPECT_LT(firstWrite, flushed);
  EXPECT_LT(flushed, removed);
  EXPECT_FALSE(test_support::FileExists(journal));
}

// Another process may be saving: a journal is looked at only under the lock.
TEST_F(SaveOrderTest, StartUpHoldsTheLockBeforeItLooksForAJournal) {
  test_support::WriteBytes(journal, JournalText(CrLf({"Corvalith v1.01 INI", "1", "random", "0", "old.txt"}), "new"));
  test_support::WriteBytes(settingsPath, "half");
  ASSERT_EQ(ReadSettings(signatureDir), 1);
  const size_t locked = Find(Operation::kLock, settingsPath + ".lock");
  const size_t looked = Find(Operation::kOpen, journal);
  ASSERT_LT(looked, fake.log.size());
  EXPECT_LT(locked, looked);
}

}  // namespace
}  // namespace corvalith
