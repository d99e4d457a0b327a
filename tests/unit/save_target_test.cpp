// A save through the real file system keeps what the file is: a link stays
// a link, the permissions and owner stay, a read-only file is not written,
// and a file held open by another program is still saved.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/safe_save.hpp"
#include "core/settings.hpp"
#include "support/fake_platform.hpp"
#include "support/test_files.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvalith {
namespace {

class SaveTargetTest : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  std::string path = dir / "Corvalith.ini";
};

#if defined(_WIN32)

TEST_F(SaveTargetTest, FileHeldOpenWithoutDeleteSharingIsWrittenInPlace) {
  test_support::WriteBytes(path, "old list");
  // How the C run-time, scanners and backup tools hold a file: read and
  // write sharing, no delete sharing, so no other file may take its place.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SaveWhole(path, "the new list, longer than the old"));
  CloseHandle(held);
  EXPECT_EQ(test_support::ReadBytes(path), "the new list, longer than the old");
  EXPECT_EQ(test_support::FilesIn(dir.path()), std::vector<std::string>{"Corvalith.ini"});
}

// A symbolic link made as the system makes one: on Windows a reparse point;
// under Wine, which keeps links as the Unix system's own and makes none
// through the call, by the Unix tool (Wine starts Unix programs too).
bool MakeSymbolicLink(const std::string& link, const std::string& relativeTarget) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return CreateSymbolicLinkA(link.c_str(), relativeTarget.c_str(), 0) != 0;
  std::wstring wide(link.begin(), link.end());
  char* unixLink = unixName(wide.c_str());
  if (unixLink == nullptr) return false;
  // Z: is the Unix root in a Wine prefix.
  std::string command = "Z:\\bin\\ln -s " + relativeTarget + " " + unixLink;
  HeapFree(GetProcessHeap(), 0, unixLink);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // Wine neither waits for a Unix program nor hands on its exit status:
  // the link is looked for until it is there.
  for (int waited = 0; waited < 1000; ++waited) {
    if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  return false;
}

TEST_F(SaveTargetTest, SymbolicLinkStaysAndItsTargetGetsTheList) {
  test_support::MakeDirectory(dir / "elsewhere");
  test_support::WriteBytes(dir / "elsewhere\\real.ini", "old list");
  ASSERT_TRUE(MakeSymbolicLink(path, "elsewhere/real.ini"));
  ASSERT_EQ(test_support::ReadBytes(path), "old list") << "no link was made";
  EXPECT_TRUE(SaveWhole(path, "new list"));
  EXPECT_EQ(test_support::ReadBytes(dir / "elsewhere\\real.ini"), "new list");
  EXPECT_EQ(test_support::FilesIn(dir / "elsewhere"), std::vector<std::string>{"real.ini"});
  // Still a link: what the target holds, the link shows.
  test_support::WriteBytes(dir / "elsewhere\\real.ini", "changed at the target");
  EXPECT_EQ(test_support::ReadBytes(path), "changed at the target");
}

TEST_F(SaveTargetTest, ReadOnlyFileIsNotWritten) {
  test_support::WriteBytes(path, "old list");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(SaveWhole(path, "new list"));
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(test_support::ReadBytes(path), "old list");
  EXPECT_EQ(test_support::FilesIn(dir.path()), std::vector<std::string>{"Corvalith.ini"});
}

#else

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  lstat(test_support::NativePath(path).c_str(), &info);
  return info.st_mode;
}

TEST_F(SaveTargetTest, SymbolicLinkStaysAndItsTargetGetsTheList) {
  test_support::MakeDirectory(dir / "elsewhere");
  test_support::WriteBytes(dir / "elsewhere\\real.ini", "old list");
  ASSERT_EQ(symlink("elsewhere/real.ini", test_support::NativePath(path).c_str()), 0);
  EXPECT_TRUE(SaveWhole(path, "new list"));
  EXPECT_TRUE(S_ISLNK(ModeOf(path)));
  EXPECT_EQ(test_support::ReadBytes(dir / "elsewhere\\real.ini"), "new list");
  EXPECT_EQ(test_support::FilesIn(dir / "elsewhere"), std::vector<std::string>{"real.ini"});
}

TEST_F(SaveTargetTest, PermissionsStay) {
  for (mode_t mode : {0600, 0640, 0604}) {
    test_support::WriteBytes(path, "old list");
    ASSERT_EQ(chmod(test_support::NativePath(path).c_str(), mode), 0);
    EXPECT_TRUE(SaveWhole(path, "new list"));
    EXPECT_EQ(ModeOf(path) & 07777, mode);
    EXPECT_EQ(test_support::ReadBytes(path), "new list");
  }
}

TEST_F(SaveTargetTest, ReadOnlyFileIsNotWritten) {
  test_support::WriteBytes(path, "old list");
  ASSERT_EQ(chmod(test_support::NativePath(path).c_str(), 0444), 0);
  EXPECT_FALSE(SaveWhole(path, "new list"));
  EXPECT_EQ(test_support::ReadBytes(path), "old list");
  EXPECT_EQ(test_support::FilesIn(dir.path()), std::vector<std::string>{"Corvalith.ini"});
}

TEST_F(SaveTargetTest, HardLinkedFileStaysLinked) {
  test_support::WriteBytes(path, "old list");
  ASSERT_EQ(link(test_support::NativePath(path).c_str(), test_support::NativePath(dir / "other-name.ini").c_str()), 0);
  EXPECT_TRUE(SaveWhole(path, "new list"));
  EXPECT_EQ(test_support::ReadBytes(dir / "other-name.ini"), "new list");
  struct stat info {};
  stat(test_support::NativePath(path).c_str(), &info);
  EXPECT_EQ(info.st_nlink, 2u);
  EXPECT_EQ(test_support::FilesIn(dir.path()), (std::vector<std::string>{"Corvalith.ini", "other-name.ini"}));
}

TEST_F(SaveTargetTest, OwnerStays) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  test_support::WriteBytes(path, "old list");
  ASSERT_EQ(chown(test_support::NativePath(path).c_str(), 65534, 65534), 0);
  EXPECT_TRUE(SaveWhole(path, "new list"));
  struct stat info {};
  stat(test_support::NativePath(path).c_str(), &info);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

// The backup of an older file holds the same list, and is as private.
TEST_F(SaveTargetTest, BackupTakesTheModeAndOwnerOfTheFileItKeeps) {
  const bool root = geteuid() == 0;
  for (mode_t mode : {0600, 0640}) {
    test_support::WriteBytes(path, "1\r\nold.txt\r\n");
    ASSERT_EQ(chmod(test_support::NativePath(path).c_str(), mode), 0);
    if (root) {
      ASSERT_EQ(chown(test_support::NativePath(path).c_str(), 65534, 65534), 0);
    }
    test_support::FakePlatform quiet;  // the upgrade's message
    ReadSettings(dir.path());
    struct stat info {};
    ASSERT_EQ(stat(test_support::NativePath(path + ".bak").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    if (root) {
      EXPECT_EQ(info.st_uid, 65534u);
      EXPECT_EQ(info.st_gid, 65534u);
    }
  }
}

#endif

// What killed saves left beside the file and its backup goes at start-up;
// names that are not of a save's making stay.
TEST_F(SaveTargetTest, StartUpRemovesTemporariesOfEarlierSaves) {
  test_support::WriteBytes(path, "Corvalith v1.01 INI\r\n0\r\nrandom\r\n0\r\n");
  const std::vector<std::string> stale{"Corvalith.ini.4242-0.tmp", "Corvalith.ini.17-33.tmp",
                                       "Corvalith.ini.bak.4242-1.tmp"};
  const std::vector<std::string> kept{"Corvalith.ini.12.tmp",   "Corvalith.ini.a-1.tmp", "Corvalith.ini.1-2.tmp.keep",
                                      "Other.ini.1-2.tmp",      "Corvalith.ini.-1.tmp",  "Corvalith.ini.journal.bad",
                                      "Corvalith.ini.1-2-3.tmp"};
  for (const std::string& name : stale) test_support::WriteBytes(dir / name, "part of a list");
  for (const std::string& name : kept) test_support::WriteBytes(dir / name, "something else");
  test_support::FakePlatform quiet;
  ReadSettings(dir.path());
  std::vector<std::string> expected = kept;
  expected.push_back("Corvalith.ini");
  expected.push_back("Corvalith.ini.lock");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(test_support::FilesIn(dir.path()), expected);
}

// Settings paths up to the longest that a plain open takes on Windows: the
// file is created when missing and saved by a new file when present, with
// the lock each time, though the names beside it are longer still.
TEST_F(SaveTargetTest, PathsUpToTheSystemsLimitAreSavedWithTheLock) {
  for (size_t length : {240u, 251u, 252u, 255u, 256u, 259u}) {
    SCOPED_TRACE(length);
    const size_t filler = length - dir.path().size() - 1 - std::string("\\Corvalith.ini").size();
    const std::string signatureDir = dir / std::string(filler, static_cast<char>('a' + length % 26));
    test_support::MakeDirectory(signatureDir);
    const std::string settings = SettingsPath(signatureDir);
    ASSERT_EQ(settings.size(), length);
    test_support::FakePlatform quiet;
    ReadSettings(signatureDir);
    EXPECT_EQ(test_support::ReadBytes(settings), "Corvalith v1.01 INI\r\n0\r\nrandom\r\n0\r\n");
    EXPECT_EQ(quiet.locked, std::vector<std::string>{settings + ".lock"});
    EXPECT_TRUE(test_support::FileExists(settings + ".lock"));
    EXPECT_TRUE(SaveWhole(settings, "the new list"));
    EXPECT_EQ(test_support::ReadBytes(settings), "the new list");
    EXPECT_EQ(test_support::FilesIn(signatureDir), (std::vector<std::string>{"Corvalith.ini", "Corvalith.ini.lock"}));
  }
}

TEST_F(SaveTargetTest, MissingFileIsCreatedWhole) {
  EXPECT_TRUE(SaveWhole(path, "new list"));
  EXPECT_EQ(test_support::ReadBytes(path), "new list");
  EXPECT_EQ(test_support::FilesIn(dir.path()), std::vector<std::string>{"Corvalith.ini"});
}

}  // namespace
}  // namespace corvalith
