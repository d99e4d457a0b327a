/*
 * Runs the configuration dialog on a scripted fake toolkit and checks what the controls showed,
 * the SignatureList in memory and the bytes of the settings file. A typical test fills
 * SignatureList, queues button presses in ui.script and file-open answers in ui.fileAnswers, then
 * calls Run, which plays the script to its end. The controls change as the script goes on, so a
 * Snapshot step copies them at the moment of interest. Faults set on the fixture's fake make a
 * save or a read fail. MakeRelativePath and RunConfigDialog are also called directly, for the
 * spelling of entries and the choice of directory.
 */
#include "core/config_dlg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "support/core_test.hpp"
#include "unit/fake_dialog_toolkit.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;
using test_support::FakeDialogToolkit;
using test_support::UseList;
using Entries = std::optional<std::vector<std::string>>;
using Rows = std::vector<std::string>;

// The settings file without entries is its four header lines: the format name, the count, the mode
// and the last index. The entries of a longer list follow these, one to a line.
const std::string kEmptyList = CrLf({"Corvalith v1.01 INI", "0", "random", "0"});

class ConfigDlgTest : public test_support::CoreTest {
 protected:
  // Each call builds a new ConfigDlg on the same ui. What one run leaves in SignatureList, in the
  // settings file and in ui is therefore there for the next, unless the test resets it.
  DialogEnd Run() {
    ConfigDlg dialog(ui);
    dialog.signatureDir = signatureDir;
    return dialog.DoModal();
  }

  // A step that keeps what the controls show at that moment.
  std::function<void(DialogHandler&)> Snapshot(FakeDialogToolkit& into) {
    // The copy is made when the step runs, not when the script is built. `into` is held by
    // reference, so it must outlive the call to Run.
    return [this, &into](DialogHandler&) { into = ui; };
  }

  std::string Settings(bool* exists = nullptr) { return test_support::ReadBytes(settingsPath, exists); }
  std::string InDir(const std::string& name) { return signatureDir + "\\" + name; }

  FakeDialogToolkit ui;
};

TEST_F(ConfigDlgTest, OpeningShowsTheListSortedAndOkStoresItInThatOrder) {
  // Index 0 names c.txt in this unsorted order. Sorting moves it to row 2, so OK has to store 2
  // for the same file to stay the last signature.
  UseList({"c.txt", "a.txt", "B.txt"}, ChoiceMode::Sequential, 0);
  FakeDialogToolkit opened;
  ui.script = {Snapshot(opened), ui.Press(dialog_ids::kOk)};

  EXPECT_EQ(Run(), DialogEnd::kOk);

  // The order ignores letter case: by bytes, "B.txt" would come before "a.txt".
  EXPECT_EQ(opened.list.rows(), Rows({"a.txt", "B.txt", "c.txt"}));
  EXPECT_EQ(opened.shown.total, 3u);
  EXPECT_EQ(opened.shown.lastSignature, "c.txt");
  // Radio button 0 stands for Random and 1 for Sequential; -1 means that neither is selected.
  EXPECT_EQ(opened.shown.choice, 1);
  EXPECT_EQ(opened.list.Selected(), -1);
  EXPECT_TRUE(opened.messages.empty());

  EXPECT_EQ(SignatureList.count, 3);
  EXPECT_EQ(SignatureList.files, Entries({"a.txt", "B.txt", "c.txt"}));
  EXPECT_EQ(SignatureList.lastIndex, 2);
  EXPECT_EQ(SignatureList.mode, ChoiceMode::Sequential);
  EXPECT_EQ(Settings(), CrLf({"Corvalith v1.01 INI", "3", "sequential", "2", "a.txt", "B.txt", "c.txt"}));
  // The list control is emptied by the time the dialog has ended, so its rows can be checked only
  // through a snapshot.
  EXPECT_TRUE(ui.list.rows().empty());
}

TEST_F(ConfigDlgTest, WithoutAListTheDialogOpensEmptyAndOkStoresAnEmptyList) {
  struct Case {
    int32_t count;
    bool message;
  };
  // A negative count means there is no list and brings up the message; a count of 0 is a list
  // without entries and opens silently.
  for (Case c : {Case{-1, true}, Case{-2, true}, Case{0, false}}) {
    SCOPED_TRACE(c.count);
    // The OK of the previous case stored an empty list, so the state is put back before the next
    // count is set.
    ResetSignatureState();
    SignatureList.count = c.count;
    SignatureList.mode = ChoiceMode::Sequential;
    ui = FakeDialogToolkit();
    FakeDialogToolkit opened;
    ui.script = {Snapshot(opened), ui.Press(dialog_ids::kOk)};

    Run();

    EXPECT_EQ(opened.messages, c.message ? Rows({"Corvalith: No signature list!"}) : Rows());
    EXPECT_TRUE(opened.list.rows().empty());
    EXPECT_EQ(opened.shown.total, 0u);
    EXPECT_EQ(opened.shown.choice, -1);
    EXPECT_EQ(opened.shown.lastSignature, "");
    EXPECT_EQ(SignatureList.count, 0);
    EXPECT_FALSE(SignatureList.files.has_value());
    // No radio button was selected at opening, and OK turns that into Random even though the mode
    // was Sequential before.
    EXPECT_EQ(SignatureList.mode, ChoiceMode::Random);
    EXPECT_EQ(Settings(), kEmptyList);
  }
}

TEST_F(ConfigDlgTest, OkThatCannotSaveSaysSoAndKeepsTheListForTheNextOk) {
  const std::string original = CrLf({"Corvalith v1.01 INI", "1", "random", "0", "old.txt"});
  test_support::WriteBytes(InDir("Corvalith.ini"), original);
  UseList({"b.txt", "a.txt"}, ChoiceMode::Random, 0);
  fake.Fail(test_support::Operation::kReplace, "", 1, true);
  ui.script = {ui.Press(dialog_ids::kOk)};

  // A failed save does not change how the dialog ends: it still reports kOk, and only the message
  // tells of the failure.
  EXPECT_EQ(Run(), DialogEnd::kOk);

  EXPECT_EQ(ui.messages, Rows({"Corvalith: Could not save the signature list."}));
  EXPECT_EQ(Settings(), original);
  // The list in memory has taken the new order although the file has not. The second OK starts
  // from it and writes it without the user entering anything again.
  EXPECT_EQ(SignatureList.files, Entries({"a.txt", "b.txt"}));

  fake.faults.clear();
  ui = FakeDialogToolkit();
  ui.script = {ui.Press(dialog_ids::kOk)};
  Run();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Settings(), CrLf({"Corvalith v1.01 INI", "2", "random", "1", "a.txt", "b.txt"}));
}

TEST_F(ConfigDlgTest, LastIndexOutsideTheListShowsNoLastSignature) {
  // The values lie just below the list, just past its three entries, and far beyond. None names an
  // entry, so the field stays empty, and OK, with no text to look up, stores 0.
  for (int32_t lastIndex : {-1, 3, 1000}) {
    SCOPED_TRACE(lastIndex);
    UseList({"a", "b", "c"}, ChoiceMode::Random, lastIndex);
    ui = FakeDialogToolkit();
    FakeDialogToolkit opened;
    ui.script = {Snapshot(opened), ui.Press(dialog_ids::kOk)};

    Run();

    EXPECT_EQ(opened.shown.lastSignature, "");
    EXPECT_EQ(SignatureList.lastIndex, 0);
  }
}

struct RelativeCase {
  const char* name;
  const char* path;
  const char* entry;
};

void PrintTo(const RelativeCase& c, std::ostream* os) { *os << c.name; }

class MakeRelativePathTest : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(MakeRelativePathTest, GivesTheEntry) {
  EXPECT_EQ(MakeRelativePath(GetParam().path, "C:\\Mail\\Corvalith"), GetParam().entry);
}

// Each result is in lower case. The directory is cut off only where a separator follows it, so
// "Corvalith2\x.txt" keeps its full path although it begins with the same letters. '/' counts as a
// separator too.
const RelativeCase kRelativeCases[] = {
    {"InTheDirectorySpelledInAnotherCase", "c:\\MAIL\\corvalith\\Work.TXT", "work.txt"},
    {"InASubDirectory", "C:\\Mail\\Corvalith\\Sub\\x.txt", "sub\\x.txt"},
    {"InALookAlikeDirectory", "C:\\Mail\\Corvalith2\\x.txt", "c:\\mail\\corvalith2\\x.txt"},
    {"NameStartingLikeTheDirectory", "C:\\Mail\\Corvalithx.txt", "c:\\mail\\corvalithx.txt"},
    {"Elsewhere", "D:\\Sig\\Home.txt", "d:\\sig\\home.txt"},
    {"NothingAfterTheSeparator", "C:\\Mail\\Corvalith\\", ""},
    {"TheDirectoryItself", "C:\\Mail\\Corvalith", "c:\\mail\\corvalith"},
    {"ForwardSlashes", "C:/Mail/Corvalith/a.txt", "a.txt"},
};

INSTANTIATE_TEST_SUITE_P(Paths, MakeRelativePathTest, ::testing::ValuesIn(kRelativeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigDlgTest, AddPutsEachChosenFileAtItsSortedPlaceAndCountsIt) {
  UseList({"b.txt"}, ChoiceMode::Random, 0);
  // Each press of Add takes the next answer, and nullopt is a file-open that the user cancelled.
  // Four presses thus add three rows to the one already there. Zed.txt and zed.txt both become
  // "zed.txt", and both are kept: a duplicate is not refused.
  ui.fileAnswers = {InDir("Zed.txt"), std::nullopt, "D:\\Other\\A.txt", InDir("zed.txt")};
  FakeDialogToolkit added;
  ui.script = {ui.Press(dialog_ids::kAdd),
               ui.Press(dialog_ids::kAdd),
               ui.Press(dialog_ids::kAdd),
               ui.Press(dialog_ids::kAdd),
               Snapshot(added),
               ui.Press(dialog_ids::kOk)};

  Run();

  ASSERT_EQ(ui.fileRequests.size(), 4u);
  EXPECT_EQ(ui.fileRequests[0].filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
  EXPECT_EQ(ui.fileRequests[0].defaultExtension, ".txt");
  EXPECT_EQ(ui.fileRequests[0].initialDirectory, signatureDir);
  EXPECT_EQ(added.list.rows(), Rows({"b.txt", "d:\\other\\a.txt", "zed.txt", "zed.txt"}));
  EXPECT_EQ(added.shown.total, 4u);
  EXPECT_EQ(added.shown.lastSignature, "b.txt");
  EXPECT_EQ(SignatureList.files, Entries({"b.txt", "d:\\other\\a.txt", "zed.txt", "zed.txt"}));
  EXPECT_EQ(SignatureList.lastIndex, 0);
}

TEST_F(ConfigDlgTest, AddKeepsTheRadioButtonTheUserSelected) {
  UseList({"a.txt"}, ChoiceMode::Random, 0);
  ui.fileAnswers = {InDir("b.txt")};
  FakeDialogToolkit added;
  // The stored mode is still Random when Add is pressed. Were Add to show the stored mode again,
  // the user's choice of button 1 would be lost.
  ui.script = {ui.Choose(1), ui.Press(dialog_ids::kAdd), Snapshot(added), ui.Press(dialog_ids::kOk)};

  Run();

  EXPECT_EQ(added.shown.choice, 1);
  EXPECT_EQ(SignatureList.mode, ChoiceMode::Sequential);
  EXPECT_EQ(Settings(), CrLf({"Corvalith v1.01 INI", "2", "sequential", "0", "a.txt", "b.txt"}));
}

TEST_F(ConfigDlgTest, OkFindsTheLastSignatureByItsExactText) {
  struct Case {
    const char* file;
    const char* added;  // the name as the user picks it; stored in lower case
    int32_t lastIndex;
  };
  // Two equal rows after a first one: the second one's position. A row
  // equal but for letter case does not count.
  for (Case c : {Case{"a.txt", "a.txt", 2}, Case{"A.txt", "A.txt", 1}}) {
    SCOPED_TRACE(c.file);
    UseList({"0.txt", c.file}, ChoiceMode::Random, 1);
    ui = FakeDialogToolkit();
    ui.fileAnswers = {InDir(c.added)};
    ui.script = {ui.Press(dialog_ids::kAdd), ui.Press(dialog_ids::kOk)};

    Run();

    EXPECT_EQ(SignatureList.count, 3);
    // In the second case the rows are 0.txt, A.txt and a.txt, because Add stores lower case. The
    // last signature "A.txt" matches row 1 alone; a search that ignored case and kept the last
    // match would give 2.
    EXPECT_EQ(SignatureList.lastIndex, c.lastIndex);
  }
}

TEST_F(ConfigDlgTest, RemoveWithoutASelectionChangesNothing) {
  UseList({"a", "b"}, ChoiceMode::Random, 1);
  FakeDialogToolkit removed;
  ui.script = {ui.Press(dialog_ids::kRemove), Snapshot(removed), ui.Press(dialog_ids::kOk)};

  Run();

  EXPECT_EQ(removed.list.rows(), Rows({"a", "b"}));
  EXPECT_EQ(removed.shown.total, 2u);
  EXPECT_EQ(removed.shown.lastSignature, "b");
  EXPECT_EQ(SignatureList.files, Entries({"a", "b"}));
  EXPECT_EQ(SignatureList.lastIndex, 1);
}

struct RemoveCase {
  const char* name;
  Rows files;
  int32_t lastIndex;
  Rows added;  // files chosen with Add before the removal, in the signature directory
  // Counted in the sorted list, after the added files have gone in.
  int row;
  // What the dialog shows afterwards.
  int selected;
  const char* lastSignature;
  // What OK then stores.
  Rows stored;
  int32_t storedLastIndex;
};

void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }

class ConfigDlgRemoveTest : public ConfigDlgTest, public ::testing::WithParamInterface<RemoveCase> {};

// Removing the last signature makes the field step back one entry, and from the first entry round
// to the last: with a, b, c and index 0, removing "a" shows "c", which is row 1 of the remaining
// b, c. In NoEntryToStepBackTo, index 3 lies outside the two entries the dialog opened with, so
// the field is empty, stays empty when "d" is removed, and OK stores 0.
const RemoveCase kRemoveCases[] = {
    {"LastRowLeavesNoneSelected", {"a", "b", "c"}, 0, {}, 2, -1, "a", {"a", "b"}, 0},
    {"OtherRowSelectsTheOneMovingUp", {"a", "b", "c"}, 0, {}, 1, 1, "a", {"a", "c"}, 0},
    {"LastSignatureStepsBack", {"a", "b", "c"}, 2, {}, 2, -1, "b", {"a", "b"}, 1},
    {"SecondLastSignatureStepsBackToTheFirst", {"a", "b", "c"}, 1, {}, 1, 1, "a", {"a", "c"}, 0},
    {"FirstLastSignatureStepsBackToTheLastEntry", {"a", "b", "c"}, 0, {}, 0, 0, "c", {"b", "c"}, 1},
    {"OnlyRowEmptiesTheLastSignature", {"a"}, 0, {}, 0, -1, "", {}, 0},
    {"NoEntryToStepBackTo", {"a", "b"}, 3, {"c", "d"}, 3, -1, "", {"a", "b", "c"}, 0},
    {"NoListAtAll", {}, 0, {"x", "y"}, 0, 0, "", {"y"}, 0},
};

TEST_P(ConfigDlgRemoveTest, ShowsAndStores) {
  const RemoveCase& c = GetParam();
  UseList(c.files, ChoiceMode::Random, c.lastIndex);
  // `files` is optional, so an empty vector is not the same as no value. The case without a list
  // needs no value.
  if (c.files.empty()) SignatureList.files.reset();
  for (const std::string& name : c.added) {
    ui.fileAnswers.push_back(InDir(name));
    ui.script.push_back(ui.Press(dialog_ids::kAdd));
  }
  FakeDialogToolkit removed;
  // The button is chosen before the removal while the stored mode is Random, so the checks below
  // also show that Remove leaves the user's choice alone.
  for (auto step :
       {ui.Choose(1), ui.Select(c.row), ui.Press(dialog_ids::kRemove), Snapshot(removed), ui.Press(dialog_ids::kOk)}) {
    ui.script.push_back(step);
  }

  Run();

  EXPECT_EQ(removed.list.Selected(), c.selected);
  EXPECT_EQ(removed.shown.total, c.files.size() + c.added.size() - 1);
  EXPECT_EQ(removed.shown.lastSignature, c.lastSignature);
  EXPECT_EQ(removed.shown.choice, 1);
  EXPECT_EQ(SignatureList.count, static_cast<int32_t>(c.stored.size()));
  EXPECT_EQ(SignatureList.files, c.stored.empty() ? Entries() : Entries(c.stored));
  EXPECT_EQ(SignatureList.lastIndex, c.storedLastIndex);
  // An emptied list still keeps the mode the user chose, so the file says "sequential" here and
  // differs from kEmptyList.
  if (c.stored.empty()) {
    EXPECT_EQ(Settings(), CrLf({"Corvalith v1.01 INI", "0", "sequential", "0"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigDlgRemoveTest, ::testing::ValuesIn(kRemoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigDlgTest, CancelAndTheCloseBoxKeepEverything) {
  const std::string before = CrLf({"Corvalith v1.01 INI", "3", "sequential", "1", "a", "b", "c"});
  for (bool pressCancel : {true, false}) {
    SCOPED_TRACE(pressCancel ? "Cancel" : "close box");
    // Both ways of closing start from the same list and file, so a change that slipped through in
    // the first pass cannot hide in the second.
    UseList({"a", "b", "c"}, ChoiceMode::Sequential, 1);
    test_support::WriteBytes(settingsPath, before);
    ui = FakeDialogToolkit();
    ui.fileAnswers = {InDir("d")};
    ui.script = {ui.Press(dialog_ids::kAdd), ui.Select(0), ui.Press(dialog_ids::kRemove), ui.Choose(0)};
    // Without this press the script runs out with the dialog still open, which stands for the
    // close box and must also end in kCancel.
    if (pressCancel) ui.script.push_back(ui.Press(dialog_ids::kCancel));

    EXPECT_EQ(Run(), DialogEnd::kCancel);

    EXPECT_EQ(SignatureList.count, 3);
    EXPECT_EQ(SignatureList.files, Entries({"a", "b", "c"}));
    EXPECT_EQ(SignatureList.mode, ChoiceMode::Sequential);
    EXPECT_EQ(SignatureList.lastIndex, 1);
    EXPECT_EQ(Settings(), before);
  }
}

TEST_F(ConfigDlgTest, AdvancedWidthIsRememberedAcrossOpenings) {
  const WindowRect full = FakeDialogToolkit().rect;
  const int32_t narrow = full.right - 165;  // the advanced part's width
  struct Opening {
    std::vector<int> presses;
    int command;  // how it ends
    int32_t rightWhenOpened;
    int32_t rightAtTheEnd;
  };
  // The order of the rows matters: each opening starts at the width the one before it ended with.
  // The second is narrowed and then cancelled, and the third still opens narrow, so the width is
  // remembered after Cancel as well.
  const Opening openings[] = {
      {{dialog_ids::kAdvanced}, dialog_ids::kOk, narrow, full.right},
      {{dialog_ids::kAdvanced}, dialog_ids::kCancel, full.right, narrow},
      {{dialog_ids::kAdvanced, dialog_ids::kAdvanced}, dialog_ids::kOk, narrow, narrow},
      {{}, dialog_ids::kOk, narrow, narrow},
  };
  UseList({"a"}, ChoiceMode::Random, 0);
  for (const Opening& o : openings) {
    // A new fake has the full width again, so a narrow window at opening is the dialog's own doing
    // and not left over from the last run.
    ui = FakeDialogToolkit();
    FakeDialogToolkit opened;
    ui.script = {Snapshot(opened)};
    for (int id : o.presses) ui.script.push_back(ui.Press(id));
    ui.script.push_back(ui.Press(o.command));

    Run();

    EXPECT_EQ(opened.rect.right, o.rightWhenOpened);
    EXPECT_EQ(ui.rect.right, o.rightAtTheEnd);
    EXPECT_EQ(ui.rect.left, full.left);
    EXPECT_EQ(ui.rect.top, full.top);
    EXPECT_EQ(ui.rect.bottom, full.bottom);
  }
}

TEST_F(ConfigDlgTest, TheSignatureDirectoryIsTheGivenDirectoryAndCorvalith) {
  UseList({"a"}, ChoiceMode::Random, 0);
  ui.fileAnswers = {std::nullopt};
  ui.script = {ui.Press(dialog_ids::kAdd), ui.Press(dialog_ids::kOk)};
  RunConfigDialog(ui, dir.path().c_str());
  EXPECT_EQ(ui.fileRequests.at(0).initialDirectory, dir.path() + "\\Corvalith");
  EXPECT_EQ(Settings(), CrLf({"Corvalith v1.01 INI", "1", "random", "0", "a"}));

  ui = FakeDialogToolkit();
  ui.fileAnswers = {std::nullopt};
  // A null directory counts as an empty one, which leaves "\Corvalith". The run ends with Cancel,
  // so nothing is saved there.
  ui.script = {ui.Press(dialog_ids::kAdd), ui.Press(dialog_ids::kCancel)};
  RunConfigDialog(ui, nullptr);
  EXPECT_EQ(ui.fileRequests.at(0).initialDirectory, "\\Corvalith");
}

// A file that start-up cannot read, at a second start-up in the process
// after one that read a list: no list is shown, and OK keeps the file's
// bytes as the backup before it writes.
TEST_F(ConfigDlgTest, UnreadableFileAtASecondStartUpShowsNoList) {
  const std::string four = CrLf({"Corvalith v1.01 INI", "4", "random", "0", "a", "b", "c", "d"});
  test_support::WriteBytes(settingsPath, four);
  ASSERT_EQ(ReadSettings(signatureDir), 4);
  fake.Fail(test_support::Operation::kOpen, settingsPath, 1, true);
  // The failed read returns -1 and also drops the four entries of the first read. Otherwise the
  // dialog would show a list that did not come from this start-up.
  EXPECT_EQ(ReadSettings(signatureDir), -1);
  EXPECT_FALSE(SignatureList.files.has_value());
  // The fault is lifted before the dialog runs, so that OK can make the backup and write the new
  // file.
  fake.faults.clear();

  FakeDialogToolkit opened;
  ui.fileAnswers = {InDir("new.txt")};
  ui.script = {Snapshot(opened), ui.Press(dialog_ids::kAdd), ui.Press(dialog_ids::kOk)};
  Run();
  EXPECT_EQ(opened.messages, Rows({"Corvalith: No signature list!"}));
  EXPECT_EQ(opened.shown.total, 0u);
  EXPECT_TRUE(opened.list.rows().empty());
  EXPECT_EQ(test_support::ReadBytes(settingsPath + ".bak"), four);
  EXPECT_EQ(Settings(), CrLf({"Corvalith v1.01 INI", "1", "random", "0", "new.txt"}));
}

// More rows than a settings file's count may name: they are in memory
// already, and all of them are saved.
TEST_F(ConfigDlgTest, OkSavesMoreRowsThanTheReadersCap) {
  const int32_t rows = 1048577;
  std::vector<std::string> names;
  names.reserve(rows);
  // The names run from s1000000 to s2048576, all with seven digits, so their order as text is
  // their order as numbers and sorting leaves them in place.
  for (int32_t i = 0; i < rows; ++i) names.push_back("s" + std::to_string(1000000 + i));
  UseList({});
  ui.script = {[&](DialogHandler&) {
                 // The rows go straight into the list control and not through Add, so the total
                 // has to be set by hand to agree with them.
                 ui.list.AddAll(names);
                 ui.shown.total = static_cast<uint32_t>(rows);
               },
               ui.Press(dialog_ids::kOk)};
  Run();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(SignatureList.count, rows);
  ASSERT_TRUE(SignatureList.files.has_value());
  EXPECT_EQ(SignatureList.files->size(), static_cast<size_t>(rows));
  const std::string saved = Settings();
  const std::string head = CrLf({"Corvalith v1.01 INI", "1048577", "random", "0", "s1000000"});
  EXPECT_EQ(saved.substr(0, head.size()), head);
  // The last name has eight characters and its line end two, which makes the ten compared here.
  EXPECT_EQ(saved.substr(saved.size() - 10), "s2048576\r\n");
  // One line for each row and four for the header.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), rows + 4);
}

}  // namespace
}  // namespace corvalith
