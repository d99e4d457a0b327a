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

TEST_F(ConsoleDialogTest, ShowsTheMessageWhenThereIsNoList) {
  std::string out = Run("ok\n", DialogEnd::kOk);
  EXPECT_NE(out.find("Corvalith: No signature list!  [OK]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Choose signature: ( ) At random  ( ) Sequentially\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace corvalith
