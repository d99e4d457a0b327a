// A save through the real file system keeps what the file is: a link stays
// a link, the permissions and owner stay, a read-only file is not written,
// and a file held open by another program is still saved.
#include <gtest/gtest.h>

#include "core/safe_save.hpp"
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

#endif

TEST_F(SaveTargetTest, MissingFileIsCreatedWhole) {
  EXPECT_TRUE(SaveWhole(path, "new list"));
  EXPECT_EQ(test_support::ReadBytes(path), "new list");
  EXPECT_EQ(test_support::FilesIn(dir.path()), std::vector<std::string>{"Corvalith.ini"});
}

}  // namespace
}  // namespace corvalith
