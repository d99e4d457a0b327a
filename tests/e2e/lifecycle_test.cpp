/*
 * Drives the plug-in through its exported calls and checks return codes, outputs, messages shown
 * and the exact bytes left in the settings file. The parameterised suite writes a settings file
 * first, starts the plug-in under a MessageCapture, then compares the texts and the file with what
 * the case expects. Other tests cover null outputs, calls made after finish, and the working
 * directory, which start-up moves to the configuration directory when it is given a usable one.
 */
#include <cstdlib>
#include <cstring>

#include "core/messages.hpp"
#include "e2e/support/message_capture.hpp"
#include "e2e/support/plugin_fixture.hpp"

namespace corvalith::test_support {
namespace {

using LifecycleTest = PluginTest;

// What start-up writes when there are no names to keep. The second line is the number of names
// that follow the fourth: "0" here, "1" before a.txt and "2" before A and B in the cases below.
const std::string kEmptyList = CrLf({"Corvalith v1.01 INI", "0", "random", "0"});

TEST_F(LifecycleTest, VersionIsTwo) {
  // Starts at a value the call must overwrite, so a call that returns 0 without writing anything
  // still fails the test.
  int16_t version = -1;
  EXPECT_EQ(ems().plugin_version(&version), 0);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(ems().plugin_version(nullptr), 0);
}

TEST_F(LifecycleTest, StartUpCreatesTheSettingsAndDescribesThePlugin) {
  int16_t count = -1;
  int16_t id = -1;
  char* description = nullptr;
  EmsIcon* icon = nullptr;
  MessageCapture shown;
  EXPECT_EQ(ems().plugin_init(nullptr, dir.path().c_str(), nullptr, nullptr, &count, &description, &id, &icon), 0);
  EXPECT_TRUE(shown.Stop().empty());

  EXPECT_EQ(count, 1);
  EXPECT_EQ(id, 635);
  // Stops the test here on null, since the icon is dereferenced and both pointers go back to the
  // plug-in further down.
  ASSERT_NE(description, nullptr);
  EXPECT_STREQ(description, "Corvalith Plugin, v1.02");
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(*icon, nullptr);
  // The plug-in allocated both blocks, so they go back through its own free, and only after the
  // last comparison that reads them.
  EXPECT_EQ(ems().free(description), 0);
  EXPECT_EQ(ems().free(icon), 0);

  EXPECT_EQ(ReadBytes(SettingsPath()), kEmptyList);
  EXPECT_EQ(CurrentDirectory(), NativePath(dir.path()));
}

TEST_F(LifecycleTest, StartUpWithEveryOutputNullStillCreatesTheSettings) {
  EXPECT_EQ(ems().plugin_init(nullptr, dir.path().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ReadBytes(SettingsPath()), kEmptyList);
}

struct StartUpCase {
  const char* name;
  std::string settings;
  std::vector<std::string> messages;
  std::string afterwards;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StartUpCase; without it a failing case prints as raw bytes.
void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

class StartUpMessagesTest : public PluginTest, public ::testing::WithParamInterface<StartUpCase> {};

// Under Windows these are real message boxes, read and dismissed by the
// capture; start-up waits for each.
TEST_P(StartUpMessagesTest, ShowsWhatTheFileDeserves) {
  const StartUpCase& c = GetParam();
  MakeDirectory(SignatureDir());
  WriteBytes(SettingsPath(), c.settings);
  MessageCapture shown;
  EXPECT_EQ(StartUp(), 0);
  std::vector<std::string> expected;
  // The capture returns texts as the platform shows them, so the expected ones need the same
  // conversion: on POSIX the single byte A1 becomes C2 A1.
  for (const std::string& text : c.messages) expected.push_back(Displayed(text));
  EXPECT_EQ(shown.Stop(), expected);
  EXPECT_EQ(ReadBytes(SettingsPath()), c.afterwards);
}

// Split in two because a hex escape takes every hex digit that follows, and the E of "Error" is
// one: joined, it would read as \xA1E.
const std::string kErr =
    "\xA1"
    "Error reading INI file!";
const std::string kUpd = "Updating Corvalith v1.0 INI file";

// "Older" has no header line, only a count and names; it is rewritten with the header, "random"
// and "0" put in and both names kept. A file of zero bytes reports a read error, then goes through
// the same update and ends as the empty list. One that stops after a current header gives three
// errors and is left untouched.
INSTANTIATE_TEST_SUITE_P(Cases, StartUpMessagesTest,
                         ::testing::Values(StartUpCase{"Current",
                                                       CrLf({"Corvalith v1.01 INI", "1", "random", "0", "a.txt"}),
                                                       {},
                                                       CrLf({"Corvalith v1.01 INI", "1", "random", "0", "a.txt"})},
                                           StartUpCase{"Older",
                                                       CrLf({"2", "A", "B"}),
                                                       {kUpd},
                                                       CrLf({"Corvalith v1.01 INI", "2", "random", "0", "A", "B"})},
                                           StartUpCase{"ZeroBytes", "", {kErr, kUpd}, kEmptyList},
                                           StartUpCase{"EndsAfterHeader",
                                                       CrLf({"Corvalith v1.01 INI"}),
                                                       {kErr, kErr, kErr},
                                                       CrLf({"Corvalith v1.01 INI"})}),
                         [](const ::testing::TestParamInfo<StartUpCase>& info) { return info.param.name; });

TEST_F(LifecycleTest, ReadErrorMessageStartsWithTheInvertedExclamationMark) {
  EXPECT_EQ(messages::kSettingsReadError[0], '\xA1');
  EXPECT_STREQ(messages::kSettingsReadError + 1, "Error reading INI file!");
}

TEST_F(LifecycleTest, FreeTakesNullAndEveryCallWorksAfterFinish) {
  EXPECT_EQ(ems().free(nullptr), 0);
  ASSERT_EQ(StartUp(), 0);
  EXPECT_EQ(ems().plugin_finish(nullptr), 0);
  int16_t version = 0;
  EXPECT_EQ(ems().plugin_version(&version), 0);
  EXPECT_EQ(version, 2);
  char* description = nullptr;
  // Every output but the description is null, so this also checks that the call skips the outputs
  // a host leaves out.
  EXPECT_EQ(ems().translator_info(nullptr, 1, nullptr, nullptr, nullptr, &description, nullptr), 0);
  EXPECT_STREQ(description, "Corvalith");
  ems().free(description);
  EXPECT_EQ(StartUp(), 0);
}

TEST_F(LifecycleTest, ExistingSubDirectoryIsKept) {
  MakeDirectory(SignatureDir());
  // A file planted beforehand shows whether start-up emptied or recreated the directory.
  WriteBytes(SignatureDir() + "\\work.txt", "keep");
  ASSERT_EQ(StartUp(), 0);
  EXPECT_EQ(ReadBytes(SignatureDir() + "\\work.txt"), "keep");
  EXPECT_EQ(CurrentDirectory(), NativePath(dir.path()));
}

#if !defined(_WIN32)
// On POSIX the stand-in for the system directory is the user's own
// configuration directory: a host that passes nothing usable makes the
// plug-in read there and write nowhere else.
TEST_F(LifecycleTest, UnusableDirectoryReadsFromTheUsersConfiguration) {
  TempDir config;
  MakeDirectory(config / "Corvalith");
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv runs, because a later change to the environment may invalidate the
  // pointer getenv returned.
  std::string savedValue = saved != nullptr ? saved : "";
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  const std::string before = CurrentDirectory();

  EXPECT_EQ(StartUp(nullptr), 0);
  EXPECT_EQ(ReadBytes(config / "Corvalith\\Corvalith.ini"), kEmptyList);
  EXPECT_EQ(CurrentDirectory(), before);

  // The checks above are EXPECT, not ASSERT, so a failure still reaches this restore. A variable
  // that was unset is removed again, not left set to an empty string.
  if (saved != nullptr) {
    setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}
#endif

}  // namespace
}  // namespace corvalith::test_support
