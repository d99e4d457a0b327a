/*
 * Runs StartUp against real temporary directories and checks what it leaves behind: the current
 * directory, configDir, the loaded SignatureList and any files created. With a usable host
 * directory it ends inside that directory, having read or created the list in its Corvalith
 * folder. With a null or missing one it reads the list from the system directory, stays where it
 * was and creates nothing. Tests that call StartUp more than once reset the signature state in
 * between, since it is shared.
 */
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "core/signature_list.hpp"
#include "core/startup.hpp"
#include "support/core_test.hpp"

namespace corvalith {
namespace {

// Start-up makes the signature directory itself.
class StartUpTest : public test_support::CoreTest {
 protected:
  StartUpTest() : CoreTest(false) {}
  // StartUp moves the whole process. As a member of the derived class the guard is destroyed
  // before the base's dir, so its work is done while that directory still exists.
  test_support::CurrentDirectoryGuard cwd;
};

TEST_F(StartUpTest, CreatesTheSubDirectoryAndEntersTheConfigDirectory) {
  StartUp(dir.path().c_str());
  EXPECT_TRUE(test_support::DirectoryExists(dir / "Corvalith"));
  EXPECT_TRUE(test_support::FileExists(dir / "Corvalith\\Corvalith.ini"));
  EXPECT_EQ(test_support::CurrentDirectory(), test_support::NativePath(dir.path()));
  EXPECT_EQ(configDir, dir.path());
  // The file just created lists no entries, so count moves from the unread -1 to 0.
  EXPECT_EQ(SignatureList.count, 0);
}

TEST_F(StartUpTest, ExistingSubDirectoryInAnyCaseIsUsed) {
  test_support::MakeDirectory(dir / "CORVALITH");
  // The second line is the number of entries, and the entries themselves begin on the fifth. A
  // count of 1 below shows that this file was read and not replaced by a new one.
  test_support::WriteBytes(dir / "CORVALITH\\Corvalith.ini",
                           test_support::CrLf({"Corvalith v1.01 INI", "1", "random", "0", "a"}));
  StartUp(dir.path().c_str());
  EXPECT_EQ(SignatureList.count, 1);
  EXPECT_EQ(test_support::CurrentDirectory(), test_support::NativePath(dir.path()));
}

#if !defined(_WIN32)
TEST_F(StartUpTest, LinkedSubDirectoryLeavesTheConfigDirectoryCurrent) {
  test_support::TempDir elsewhere;
  test_support::MakeDirectory(elsewhere / "signatures");
  ASSERT_EQ(symlink(test_support::NativePath(elsewhere / "signatures").c_str(),
                    test_support::NativePath(dir / "Corvalith").c_str()),
            0);
  // Entering the link and going back up by ".." would end in elsewhere, the parent of the link's
  // target. The check below tells that apart from a true return to dir.
  StartUp(dir.path().c_str());
  EXPECT_EQ(test_support::CurrentDirectory(), test_support::NativePath(dir.path()));
  EXPECT_TRUE(test_support::FileExists(elsewhere / "signatures\\Corvalith.ini"));
}
#endif

// A host that names its directory relative to the current one: start-up
// ends in that directory, and reads the list from its Corvalith folder.
TEST_F(StartUpTest, RelativeDirectoryIsEnteredAndLeftCurrent) {
  test_support::MakeDirectory(dir / "cfg\\Corvalith");
  test_support::WriteBytes(dir / "cfg\\Corvalith\\Corvalith.ini",
                           test_support::CrLf({"Corvalith v1.01 INI", "2", "random", "0", "a.txt", "b.txt"}));
  struct Case {
    const char* from;  // where the host stands, under the temporary directory
    const char* configDirectory;
  };
  for (const Case& c : {Case{"cfg", "."}, Case{"", "cfg"}}) {
    SCOPED_TRACE(c.configDirectory);
    // Without the reset the second round could pass on the list the first one loaded.
    ResetSignatureState();
    ASSERT_TRUE(fake.ChangeDirectory(std::string(c.from).empty() ? dir.path() : dir / c.from));
    StartUp(c.configDirectory);
    EXPECT_EQ(test_support::CurrentDirectory(), test_support::NativePath(dir / "cfg"));
    EXPECT_EQ(SignatureList.files, std::optional<std::vector<std::string>>({"a.txt", "b.txt"}));
    EXPECT_TRUE(fake.messages.empty());
    // The path is kept as the host spelled it, not made absolute, even though "cfg" no longer
    // leads there once the current directory is cfg.
    EXPECT_EQ(configDir, c.configDirectory);
  }
  ASSERT_TRUE(fake.ChangeDirectory(dir.path()));
}

TEST_F(StartUpTest, UnusableDirectoryFallsBackToTheSystemDirectory) {
  test_support::TempDir system;
  test_support::MakeDirectory(system / "Corvalith");
  test_support::WriteBytes(system / "Corvalith\\Corvalith.ini",
                           test_support::CrLf({"Corvalith v1.01 INI", "1", "sequential", "0", "sys.txt"}));
  fake.systemDirectory = system.path();
  const std::string before = test_support::CurrentDirectory();

  for (const char* host : {static_cast<const char*>(nullptr), "no-such-directory-here"}) {
    ResetSignatureState();
    StartUp(host);
    EXPECT_EQ(SignatureList.files, std::optional<std::vector<std::string>>({"sys.txt"}));
    // Null is stored as an empty string, not as an absent value; an unusable name is kept as
    // given.
    EXPECT_EQ(configDir, host != nullptr ? host : "");
    EXPECT_EQ(test_support::CurrentDirectory(), before);
  }
}

// Neither in the system directory nor in the current one, which a host
// that passes no usable directory may have left anywhere.
TEST_F(StartUpTest, FallbackCreatesNothing) {
  for (const char* host : {static_cast<const char*>(nullptr), "no-such-directory-here"}) {
    SCOPED_TRACE(host != nullptr ? host : "null");
    ResetSignatureState();
    test_support::TempDir system;
    test_support::TempDir current;
    fake.systemDirectory = system.path();
    ASSERT_TRUE(fake.ChangeDirectory(current.path()));

    StartUp(host);

    EXPECT_EQ(test_support::FilesIn(system.path()), std::vector<std::string>());
    EXPECT_EQ(test_support::FilesIn(current.path()), std::vector<std::string>());
    EXPECT_EQ(test_support::CurrentDirectory(), test_support::NativePath(current.path()));
    EXPECT_EQ(SignatureList.count, 0);
    EXPECT_TRUE(fake.messages.empty());
    ASSERT_TRUE(fake.ChangeDirectory(dir.path()));  // Windows removes no current directory
  }
}

}  // namespace
}  // namespace corvalith
