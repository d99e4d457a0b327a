#include "plugin/console_dialog/console_toolkit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/config_dlg.hpp"
#include "core/signature_list.hpp"
#include "support/core_test.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;
using Entries = std::optional<std::vector<std::string>>;

class ConsoleDialogTest : public test_support::CoreTest {
 protected:
  // Runs the dialog on `input` as if piped in; what it printed.
  std::string Run(const std::string& input, DialogEnd expected) {
    std::istringstream in(input);
    std::ostringstream out;
    ConsoleToolkit console(in, out, false);
    ConfigDlg dialog(console);
    dialog.signatureDir = signatureDir;
    EXPECT_EQ(dialog.DoModal(), expected);
    return out.str();
  }

  // The part of `output` after the last echo of `command`.
  static std::string After(const std::string& output, const std::string& command) {
    size_t at = output.rfind("config> " + command + "\n");
    return at == std::string::npos ? std::string() : output.substr(at);
  }
};

TEST_F(ConsoleDialogTest, ShowsTheStateAndTakesTheDialogsActions) {
  test_support::UseList({"c.txt", "a.txt", "b.txt"});

  std::string out =
      Run("add notes\n"
          "add " +
              dir / "Corvalith\\Zed.TXT" +
              "\n"
              "select 3\n"
              "sequential\n"
              "remove 1\n"
              "frobnicate\n"
              "remove 9\n"
              "advanced\n"
              "ok\n",
          DialogEnd::kOk);

  // As opened: sorted rows with their numbers, the total, the last
  // signature, no choice shown (Random is 0), the advanced part cut off.
  EXPECT_NE(out.find("Total signatures: 3\n"
                     "    1  a.txt\n"
                     "    2  b.txt\n"
                     "    3  c.txt\n"
                     "  Choose signature: (*) At random  ( ) Sequentially\n"
                     "  Last signature: c.txt\n"
                     "  Advanced part: hidden\n"),
            std::string::npos)
      << out;
  EXPECT_NE(After(out, "select 3").find("  > 3  c.txt\n"), std::string::npos) << out;
  // Row 1 was the last signature: the field steps back round to the list's
  // last entry as it was opened.
  const std::string removed = After(out, "remove 1");
  EXPECT_NE(removed.find("Total signatures: 4\n  > 1  b.txt\n"), std::string::npos) << out;
  EXPECT_NE(removed.find("(*) Sequentially\n  Last signature: b.txt\n"), std::string::npos) << out;
  EXPECT_NE(After(out, "frobnicate").find("unknown command \"frobnicate\"; type help"), std::string::npos) << out;
  EXPECT_NE(After(out, "remove 9").find("no row \"9\""), std::string::npos) << out;
  EXPECT_NE(After(out, "advanced").find("Advanced part: shown"), std::string::npos) << out;

  EXPECT_EQ(test_support::ReadBytes(signatureDir + "\\Corvalith.ini"),
            CrLf({"Corvalith v1.01 INI", "4", "sequential", "0", "b.txt", "c.txt", "notes.txt", "zed.txt"}));
}

TEST_F(ConsoleDialogTest, TheEndOfTheInputCancels) {
  test_support::UseList({"a.txt"});

  // Also in the middle of asking for a file name.
  for (const char* input : {"add b.txt\nremove 1\n", "add\n"}) {
    SCOPED_TRACE(input);
    std::string out = Run(input, DialogEnd::kCancel);
    EXPECT_NE(out.find("(end of input: Cancel)\n"), std::string::npos) << out;
    EXPECT_EQ(SignatureList.files, Entries({"a.txt"}));
    EXPECT_FALSE(test_support::FileExists(signatureDir + "\\Corvalith.ini"));
  }
}

TEST_F(ConsoleDialogTest, AddAsksForTheFileNameAndAnEmptyOneCancels) {
  test_support::UseList({});
  std::string out = Run("add\n\nadd\nhome.txt\nok\n", DialogEnd::kOk);
  EXPECT_NE(out.find("File name: \n"), std::string::npos) << out;
  EXPECT_EQ(SignatureList.files, Entries({"home.txt"}));
}

TEST_F(ConsoleDialogTest, AddRefusesAPathTheSettingsCouldNotReadBack) {
  test_support::UseList({"a.txt"});
  const std::string longest = "/" + std::string(1018, 'x') + ".txt";  // 1023 characters
  std::string out = Run("add " + longest + "x\nadd " + longest + "\nok\n", DialogEnd::kOk);
  EXPECT_NE(out.find("path too long: 1024 characters, at most 1023\n"), std::string::npos) << out;
  EXPECT_EQ(SignatureList.files, Entries({longest, "a.txt"}));
}

// A full path is taken as it is, not put under the directory the file-open
// opened in, in each of its spellings: a drive letter (as Windows users
// type it, and as Wine's Z: drive shows ours), a share, a root. Each is as
// long as an entry may be, which it would not be under that directory.
TEST_F(ConsoleDialogTest, AddTakesAFullPathAsItIs) {
  test_support::UseList({});
  std::vector<std::string> paths;
  for (const std::string start : {"c:\\", "d:", "\\\\server\\", "/"}) {
    paths.push_back(start + std::string(kMaxEntryLength - start.size() - 4, 'x') + ".txt");
  }
  std::string input;
  for (const std::string& path : paths) input += "add " + path + "\n";
  std::string out = Run(input + "ok\n", DialogEnd::kOk);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(SignatureList.files, Entries(paths)) << out;
}

TEST_F(ConsoleDialogTest, QuitAndExitCancel) {
  test_support::UseList({"a.txt"});
  for (const char* word : {"quit", "exit", "cancel"}) {
    SCOPED_TRACE(word);
    std::string out = Run(std::string("add b.txt\n") + word + "\nok\n", DialogEnd::kCancel);
    EXPECT_EQ(out.find("unknown command"), std::string::npos) << out;
    EXPECT_EQ(out.find("(end of input"), std::string::npos) << out;
    EXPECT_EQ(SignatureList.files, Entries({"a.txt"}));
    EXPECT_FALSE(test_support::FileExists(signatureDir + "\\Corvalith.ini"));
  }
  EXPECT_NE(Run("help\ncancel\n", DialogEnd::kCancel).find("cancel, quit, exit\n"), std::string::npos);
}

// OK says what it saved, or that the save failed and nothing was kept.
TEST_F(ConsoleDialogTest, OkSaysWhatWasSaved) {
  const struct {
    const char* input;
    std::vector<std::string> list;
    std::string said;
  } cases[] = {
      {"ok\n", {"a.txt", "b.txt"}, "Saved 2 signatures, chosen at random.\n"},
      {"sequential\nok\n", {"a.txt"}, "Saved 1 signature, chosen in turn.\n"},
      {"remove 1\nok\n", {"a.txt"}, "Saved 0 signatures, chosen at random.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    test_support::UseList(c.list);
    std::string out = Run(c.input, DialogEnd::kOk);
    EXPECT_NE(After(out, "ok").find(c.said), std::string::npos) << out;
  }

  test_support::UseList({"a.txt"});
  fake.Fail(test_support::Operation::kReplace, "", 1, true);
  std::string out = Run("ok\n", DialogEnd::kOk);
  EXPECT_NE(After(out, "ok").find("Could not save the signature list.  [OK]\nThe changes were not saved.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Saved "), std::string::npos) << out;
}

// An "add" without a path asks once; a command in answer is no file name
// but cancels the Open and runs as the command it is.
TEST_F(ConsoleDialogTest, AddNeverTakesACommandForTheFileName) {
  for (const char* input : {"add\nok\n", "add   \nok\n", "add\t\nok now\nok\n", "add\nremove 1\nok\n"}) {
    SCOPED_TRACE(input);
    test_support::UseList({"a.txt"});
    std::string out = Run(input, DialogEnd::kOk);
    EXPECT_NE(out.find("File name: "), std::string::npos) << out;
    EXPECT_NE(out.find("(not a file name: Open cancelled)\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Open: a file in", out.find("File name: ")), std::string::npos) << "asked twice: " << out;
    const bool removed = std::string(input).find("remove") != std::string::npos;
    EXPECT_EQ(SignatureList.files, removed ? Entries() : Entries({"a.txt"})) << out;
  }
}

// The console's own text spells the directory with '/', as it is typed
// on the command line; the entry stored keeps the plug-in's spelling.
TEST_F(ConsoleDialogTest, OpenPromptShowsTheDirectoryWithSlashes) {
  test_support::UseList({});
  std::string out = Run("add\nhome.txt\nok\n", DialogEnd::kOk);
  std::string shown = signatureDir;
  std::replace(shown.begin(), shown.end(), '\\', '/');
  EXPECT_NE(out.find("Open: a file in " + shown + " or a full path"), std::string::npos) << out;
  EXPECT_EQ(out.find('\\'), std::string::npos) << out;
  EXPECT_EQ(SignatureList.files, Entries({"home.txt"}));
}

// A control byte in an entry or a typed line would drive the terminal: the
// console shows it as ^X, and stores the entry as it was typed.
TEST_F(ConsoleDialogTest, ControlBytesAreShownEscaped) {
  test_support::UseList({"a\x1b]0;owned\x07.txt"});
  std::string out = Run("add b\x01\x7f.txt\nselect \x1b[2J\nok\n", DialogEnd::kOk);
  for (char c : out) {
    EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7f')
        << "raw byte " << static_cast<int>(static_cast<unsigned char>(c)) << " in " << out;
  }
  EXPECT_NE(out.find("1  a^[]0;owned^G.txt\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Last signature: a^[]0;owned^G.txt\n"), std::string::npos) << out;
  EXPECT_NE(out.find("config> add b^A^?.txt\n"), std::string::npos) << out;
  EXPECT_NE(out.find("no row \"^[[2J\""), std::string::npos) << out;
  EXPECT_EQ(SignatureList.files, Entries({"a\x1b]0;owned\x07.txt", "b\x01\x7f.txt"}));
}

TEST_F(ConsoleDialogTest, ShowsTheMessageWhenThereIsNoList) {
  std::string out = Run("ok\n", DialogEnd::kOk);
  EXPECT_NE(out.find("Corvalith: No signature list!  [OK]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Choose signature: ( ) At random  ( ) Sequentially\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace corvalith
