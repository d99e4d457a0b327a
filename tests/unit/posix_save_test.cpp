// A save through the POSIX file system, watched from underneath: the calls
// that make it durable and give the new file its owner and mode are
// observed as the system sees them, and the paths that only a process
// without root's rights takes are run in a child that has none.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/safe_save.hpp"
#include "platform/platform.hpp"
#include "support/fake_platform.hpp"
#include "support/test_files.hpp"

namespace {

// One call on a file descriptor as it was made: which, on what, and what
// that file's mode and the watched file's bytes were at that moment.
struct Observed {
  std::string call;
  std::string path;
  bool directory;
  mode_t mode;
  std::string watched;
};

std::vector<Observed>* observing = nullptr;
std::string watchedPath;

void Observe(const char* call, int fd) {
  if (observing == nullptr) return;
  struct stat info {};
  fstat(fd, &info);
  char target[PATH_MAX] = "";
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
  std::ifstream watched(watchedPath, std::ios::binary);
  observing->push_back({call, std::string(target, size > 0 ? static_cast<size_t>(size) : 0), S_ISDIR(info.st_mode),
                        info.st_mode, std::string(std::istreambuf_iterator<char>(watched), {})});
}

}  // namespace

// The system's own calls, seen on their way: the test binary's definitions
// come before the C library's, and each hands the call on to the kernel.
extern "C" int fsync(int fd) {
  Observe("fsync", fd);
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  Observe("fchmod", fd);
  return static_cast<int>(syscall(SYS_fchmod, fd, mode));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept {
  Observe("fchown", fd);
  return static_cast<int>(syscall(SYS_fchown, fd, owner, group));
}

namespace corvalith {
namespace {

using Names = std::vector<std::string>;

bool IsTemporary(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".tmp") == 0; }

class PosixSaveTest : public ::testing::Test {
 protected:
  // The calls made while `save` runs, with the settings file watched.
  std::vector<Observed> Watch(const std::function<void()>& save) {
    std::vector<Observed> calls;
    watchedPath = test_support::NativePath(path);
    observing = &calls;
    save();
    observing = nullptr;
    return calls;
  }

  struct stat Stat(const std::string& file) const {
    struct stat info {};
    lstat(test_support::NativePath(file).c_str(), &info);
    return info;
  }

  test_support::TempDir dir;
  std::string path = dir / "Corvalith.ini";
};

// The new file reaches the disk before it takes the old one's place, and
// the new name reaches it after: the directory is synced once it holds it.
TEST_F(PosixSaveTest, NewFileAndItsNameAreMadeDurable) {
  test_support::WriteBytes(path, "old list");
  const auto calls = Watch([&] { EXPECT_TRUE(SaveWhole(path, "new list")); });
  bool fileSynced = false;
  bool nameSynced = false;
  for (const Observed& call : calls) {
    if (call.call != "fsync") continue;
    if (IsTemporary(call.path) && call.watched == "old list") fileSynced = true;
    if (call.directory && call.path == test_support::NativePath(dir.path()) && call.watched == "new list") {
      nameSynced = true;
    }
  }
  EXPECT_TRUE(fileSynced);
  EXPECT_TRUE(nameSynced);
}

// Until it has the old file's mode, the new file is its owner's alone; its
// owner is given before its mode, as a change of owner clears set-id bits.
TEST_F(PosixSaveTest, TemporaryIsTheOwnersAloneUntilItHasTheMode) {
  test_support::WriteBytes(path, "old list");
  ASSERT_EQ(chmod(test_support::NativePath(path).c_str(), 0644), 0);
  const auto calls = Watch([&] { EXPECT_TRUE(SaveWhole(path, "new list")); });
  Names order;
  for (const Observed& call : calls) {
    if (!IsTemporary(call.path) || call.call == "fsync") continue;
    if (order.empty()) {
      EXPECT_EQ(call.mode & 0777, 0600u) << call.call;
    }
    order.push_back(call.call);
  }
  EXPECT_EQ(order, Names({"fchown", "fchmod"}));
  EXPECT_EQ(Stat(path).st_mode & 07777, 0644u);
}

TEST_F(PosixSaveTest, SetIdBitsStay) {
  for (mode_t mode : {04755, 02755, 06711}) {
    test_support::WriteBytes(path, "old list");
    ASSERT_EQ(chmod(test_support::NativePath(path).c_str(), mode), 0);
    EXPECT_TRUE(SaveWhole(path, "new list"));
    EXPECT_EQ(Stat(path).st_mode & 07777, mode) << std::oct << mode;
  }
}

// Through a symbolic link the new file is made beside the link's target,
// in its directory, which the rename into its place needs.
TEST_F(PosixSaveTest, TemporaryIsMadeBesideTheLinksTarget) {
  test_support::MakeDirectory(dir / "elsewhere");
  test_support::WriteBytes(dir / "elsewhere\\real.ini", "old list");
  ASSERT_EQ(symlink("elsewhere/real.ini", test_support::NativePath(path).c_str()), 0);
  test_support::FakePlatform fake;
  std::string temporary;
  fake.beforeReplace = [&](const std::string& from, const std::string&) { temporary = from; };
  EXPECT_TRUE(SaveWhole(path, "new list"));
  const std::string elsewhere = test_support::NativePath(dir / "elsewhere") + "/";
  EXPECT_EQ(temporary.compare(0, elsewhere.size(), elsewhere), 0) << temporary;
  EXPECT_EQ(test_support::ReadBytes(dir / "elsewhere\\real.ini"), "new list");
}

constexpr uid_t kNobody = 65534;
constexpr int kCannotDrop = 77;
constexpr int kCannotReach = 78;

// Runs `body` in a child process as a user without root's rights (itself
// when it has none), with `reach` to be entered; the child's exit status.
int RunUnprivileged(const std::string& reach, const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(kCannotDrop);
    }
    if (access(test_support::NativePath(reach).c_str(), X_OK) != 0) _exit(kCannotReach);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#define EXPECT_CHILD_SUCCEEDS(status)                                                                             \
  do {                                                                                                            \
    const int childStatus = (status);                                                                             \
    if (childStatus == kCannotDrop) GTEST_SKIP() << "no unprivileged user to run the save as (setuid failed)";    \
    if (childStatus == kCannotReach) GTEST_SKIP() << "the test directory is out of an unprivileged user's reach"; \
    EXPECT_EQ(childStatus, 0);                                                                                    \
  } while (false)

// A file the process may write but not give away (another user's): no new
// file can take its place with its owner, so it is written where it stands.
TEST_F(PosixSaveTest, FileOfAnotherOwnerIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user's to try this on";
  test_support::WriteBytes(path, "old list");
  ASSERT_EQ(chmod(test_support::NativePath(path).c_str(), 0666), 0);
  ASSERT_EQ(chmod(test_support::NativePath(dir.path()).c_str(), 0777), 0);
  EXPECT_CHILD_SUCCEEDS(RunUnprivileged(dir.path(), [&] { return SaveWhole(path, "new list"); }));
  EXPECT_EQ(test_support::ReadBytes(path), "new list");
  EXPECT_EQ(Stat(path).st_uid, 0u);
  EXPECT_EQ(Stat(path).st_mode & 07777, 0666u);
  EXPECT_EQ(test_support::FilesIn(dir.path()), Names({"Corvalith.ini"}));
}

TEST_F(PosixSaveTest, WritableFileInAReadOnlyDirectoryIsWrittenInPlace) {
  test_support::WriteBytes(path, "old list");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(test_support::NativePath(path).c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chmod(test_support::NativePath(dir.path()).c_str(), 0555), 0);
  const int status = RunUnprivileged(dir.path(), [&] { return SaveWhole(path, "new list"); });
  chmod(test_support::NativePath(dir.path()).c_str(), 0755);
  EXPECT_CHILD_SUCCEEDS(status);
  EXPECT_EQ(test_support::ReadBytes(path), "new list");
  EXPECT_EQ(test_support::FilesIn(dir.path()), Names({"Corvalith.ini"}));
}

// A directory that may be entered but not listed: the look cannot tell
// what is in it, so every name may be there and is opened to be sure.
TEST_F(PosixSaveTest, DirectoryThatCannotBeListedMayHoldAnything) {
  test_support::WriteBytes(path, "list");
  ASSERT_EQ(chmod(test_support::NativePath(dir.path()).c_str(), 0711), 0);
  const int status = RunUnprivileged(dir.path(), [&] {
    return platform::NativePlatform().TidyBeside(path, {".journal", ".bak"}) == std::vector<bool>({true, true});
  });
  chmod(test_support::NativePath(dir.path()).c_str(), 0755);
  EXPECT_CHILD_SUCCEEDS(status);
}

}  // namespace
}  // namespace corvalith
