// The POSIX platform itself, through the real file system: what it reports
// when a call fails, how it finds a name in another letter case, where its
// stand-in for the system directory lies, and its large text buffers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "core/safe_save.hpp"
#include "platform/platform.hpp"
#include "support/fake_platform.hpp"
#include "support/test_files.hpp"

namespace corvalith {
namespace {

using platform::OpenError;
using platform::OpenMode;
using Names = std::vector<std::string>;

// A file under exactly this name: the tests' own helpers find names in any
// case, as the platform does.
void WriteExactly(const std::string& path, const std::string& bytes) {
  std::ofstream(test_support::NativePath(path), std::ios::binary) << bytes;
}

class PosixPlatformTest : public ::testing::Test {
 protected:
  platform::Platform& os = platform::NativePlatform();
  test_support::TempDir dir;
};

TEST_F(PosixPlatformTest, FailedReplaceIsReportedAndChangesNothing) {
  test_support::WriteBytes(dir / "new.ini", "new");
  test_support::MakeDirectory(dir / "Corvalith.ini");
  test_support::WriteBytes(dir / "Corvalith.ini\\inside", "kept");

  EXPECT_EQ(os.Replace(dir / "new.ini", dir / "Corvalith.ini"), platform::ReplaceResult::kFailed);
  EXPECT_EQ(test_support::ReadBytes(dir / "new.ini"), "new");
  EXPECT_EQ(test_support::ReadBytes(dir / "Corvalith.ini\\inside"), "kept");
}

// A save whose rename fails in the real file system (the file became a
// directory after it was looked at) is a failure and leaves no temporary
// file behind.
TEST_F(PosixPlatformTest, SaveWhoseRenameFailsLeavesNoTemporaryFile) {
  test_support::WriteBytes(dir / "Corvalith.ini", "old");
  test_support::FakePlatform fake;
  fake.beforeReplace = [](const std::string&, const std::string& to) {
    const std::string native = test_support::NativePath(to);
    std::remove(native.c_str());
    test_support::MakeDirectory(to);
    test_support::WriteBytes(to + "\\inside", "kept");
  };

  EXPECT_FALSE(SaveWhole(dir / "Corvalith.ini", "new"));
  EXPECT_EQ(fake.replaced, Names({dir / "Corvalith.ini"}));
  EXPECT_EQ(test_support::FilesIn(dir.path()), Names({"Corvalith.ini"}));
  EXPECT_EQ(test_support::FilesIn(dir / "Corvalith.ini"), Names({"inside"}));
}

TEST_F(PosixPlatformTest, PathThroughAFileIsNotFound) {
  test_support::WriteBytes(dir / "plain.txt", "x");
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadExisting, OpenMode::kWriteTruncate}) {
    OpenError error = OpenError::kNone;
    EXPECT_EQ(os.Open(dir / "plain.txt\\sig.txt", mode, &error), nullptr);
    EXPECT_EQ(error, OpenError::kNotFound) << static_cast<int>(mode);
  }
  EXPECT_EQ(test_support::ReadBytes(dir / "plain.txt"), "x");
}

// A FIFO that no one writes to would make a plain open wait for a writer
// for ever; neither it nor a directory is a file to read whole. Both are
// refused at once, and so told from a file that is not there.
TEST_F(PosixPlatformTest, OnlyAPlainFileOpensForReading) {
  ASSERT_EQ(mkfifo(test_support::NativePath(dir / "fifo").c_str(), 0600), 0);
  test_support::MakeDirectory(dir / "folder");
  for (const char* name : {"fifo", "folder"}) {
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadExisting}) {
      OpenError error = OpenError::kNone;
      EXPECT_EQ(os.Open(dir / name, mode, &error), nullptr) << name;
      EXPECT_EQ(error, OpenError::kNotAFile) << name << " " << static_cast<int>(mode);
    }
  }
  OpenError error = OpenError::kNone;
  test_support::WriteBytes(dir / "plain.txt", "x");
  auto file = os.Open(dir / "plain.txt", OpenMode::kReadExisting, &error);
  ASSERT_NE(file, nullptr);
  char byte = 0;
  EXPECT_EQ(file->Read(&byte, 1), 1);
  EXPECT_EQ(error, OpenError::kNone);
}

TEST_F(PosixPlatformTest, NameInAnotherCaseIsFoundOnlyWhenItIsTheOnlyOne) {
  struct Case {
    const char* name;
    Names present;
    const char* asked;
    std::optional<std::string> read;  // none: not found
  };
  const Case cases[] = {
      {"OneMatch", {"Sig.TXT"}, "sig.txt", "Sig.TXT"},
      {"ExactNameAmongOthers", {"SIG.txt", "sig.txt"}, "sig.txt", "sig.txt"},
      {"TwoMatchesTakeTheNameAsGiven", {"SIG.txt", "Sig.txt"}, "sig.txt", std::nullopt},
      {"NoMatch", {"other.txt"}, "sig.txt", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir here;
    for (const std::string& name : c.present) WriteExactly(here / name, name);
    OpenError error = OpenError::kNone;
    auto file = os.Open(here / c.asked, OpenMode::kReadExisting, &error);
    if (!c.read) {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(error, OpenError::kNotFound);
      continue;
    }
    ASSERT_NE(file, nullptr);
    char bytes[64] = "";
    int64_t got = file->Read(bytes, sizeof bytes);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(got > 0 ? got : 0)), *c.read);
  }
}

// Each call tries the path as it is written first, and finds it in
// another letter case only when that fails: none of them may then make a
// second name beside the one there, nor miss it.
TEST_F(PosixPlatformTest, EveryCallFindsANameInAnotherCase) {
  struct Case {
    const char* name;
    std::function<bool(platform::Platform& os, const test_support::TempDir& here)> call;
    Names left;  // in the directory "Sub", after the call
  };
  const Case cases[] = {
      {"ChangeDirectory",
       [](platform::Platform& os, const test_support::TempDir& here) { return os.ChangeDirectory(here / "SUB"); },
       {"File.txt"}},
      {"IsDirectory",
       [](platform::Platform& os, const test_support::TempDir& here) { return os.IsDirectory(here / "sub"); },
       {"File.txt"}},
      {"OpenToRead",
       [](platform::Platform& os, const test_support::TempDir& here) {
         return os.Open(here / "SUB\\FILE.TXT", OpenMode::kRead) != nullptr;
       },
       {"File.txt"}},
      {"OpenToWriteOver",
       [](platform::Platform& os, const test_support::TempDir& here) {
         return os.Open(here / "sub\\file.txt", OpenMode::kWriteExisting) != nullptr;
       },
       {"File.txt"}},
      {"CreateInTheDirectoryFound",
       [](platform::Platform& os, const test_support::TempDir& here) {
         return os.Open(here / "SUB\\new.txt", OpenMode::kRead) != nullptr;
       },
       {"File.txt", "new.txt"}},
      {"CreateToWriteInTheDirectoryFound",
       [](platform::Platform& os, const test_support::TempDir& here) {
         return os.Open(here / "SUB\\new.txt", OpenMode::kWriteTruncate) != nullptr;
       },
       {"File.txt", "new.txt"}},
      {"Inspect",
       [](platform::Platform& os, const test_support::TempDir& here) {
         return os.InspectSaveTarget(here / "SUB\\FILE.TXT") == platform::SaveTarget::kReplaceable;
       },
       {"File.txt"}},
      {"Lock",
       [](platform::Platform& os, const test_support::TempDir& here) {
         return os.OpenLock(here / "sub\\FILE.txt") != nullptr;
       },
       {"File.txt"}},
      {"Replace",
       [](platform::Platform& os, const test_support::TempDir& here) {
         test_support::WriteBytes(here / "new.txt", "new");
         return os.Replace(here / "NEW.TXT", here / "SUB\\file.TXT") == platform::ReplaceResult::kDone &&
                test_support::ReadBytes(here / "Sub\\File.txt") == "new";
       },
       {"File.txt"}},
      {"Remove",
       [](platform::Platform& os, const test_support::TempDir& here) { return os.Remove(here / "sub\\FILE.TXT"); },
       {}},
  };
  test_support::CurrentDirectoryGuard cwd;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir here;
    test_support::MakeDirectory(here / "Sub");
    WriteExactly(here / "Sub\\File.txt", "old");
    EXPECT_TRUE(c.call(os, here));
    EXPECT_EQ(test_support::FilesIn(here / "Sub"), c.left);
  }
}

// A save of a linked file makes its temporary beside the link's target, and
// the look after killed saves finds it there.
TEST_F(PosixPlatformTest, TemporariesOfALinkedFileAreRemovedBesideItsTarget) {
  test_support::TempDir elsewhere;
  WriteExactly(elsewhere / "real.ini", "list");
  WriteExactly(elsewhere / "real.ini.12-3.tmp", "left");
  WriteExactly(dir / "Corvalith.ini.12-4.tmp", "not of a save of the link");
  ASSERT_EQ(symlink(test_support::NativePath(elsewhere / "real.ini").c_str(),
                    test_support::NativePath(dir / "Corvalith.ini").c_str()),
            0);
  EXPECT_EQ(os.TidyBeside(dir / "Corvalith.ini", {".journal"}), std::vector<bool>({false}));
  EXPECT_EQ(test_support::FilesIn(elsewhere.path()), Names({"real.ini"}));
  EXPECT_EQ(test_support::FilesIn(dir.path()), Names({"Corvalith.ini", "Corvalith.ini.12-4.tmp"}));
}

TEST_F(PosixPlatformTest, AmbiguousNameIsCreatedAsGiven) {
  WriteExactly(dir / "SIG.txt", "upper");
  WriteExactly(dir / "Sig.txt", "mixed");
  auto file = os.Open(dir / "sig.txt", OpenMode::kWriteTruncate);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->Write("new", 3));
  ASSERT_TRUE(file->Close());
  EXPECT_EQ(test_support::FilesIn(dir.path()), Names({"SIG.txt", "Sig.txt", "sig.txt"}));
  EXPECT_EQ(test_support::ReadBytes(dir / "SIG.txt"), "upper");
  EXPECT_EQ(test_support::ReadBytes(dir / "Sig.txt"), "mixed");
}

// Puts an environment variable back as it was.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
  }
  ~SavedVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST_F(PosixPlatformTest, SystemDirectoryStandInTakesOnlyFullPaths) {
  struct Case {
    const char* xdgConfigHome;  // null: unset
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/srv/config", "/home/ann", "/srv/config"},    {nullptr, "/home/ann", "/home/ann/.config"},
      {"", "/home/ann", "/home/ann/.config"},         {"relative/config", "/home/ann", "/home/ann/.config"},
      {"./config", "/home/ann", "/home/ann/.config"},
  };
  SavedVariable xdg("XDG_CONFIG_HOME");
  SavedVariable home("HOME");
  for (const Case& c : cases) {
    if (c.xdgConfigHome != nullptr) {
      setenv("XDG_CONFIG_HOME", c.xdgConfigHome, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    setenv("HOME", c.home, 1);
    EXPECT_EQ(os.SystemDirectory(), c.expected) << (c.xdgConfigHome != nullptr ? c.xdgConfigHome : "(unset)");
  }
}

// Open for writing empties a file that holds something, and leaves an
// empty one untouched: ext4 writes back at close a file truncated to
// nothing, and a host that created the output empty has emptied it.
TEST_F(PosixPlatformTest, OpenForWritingEmptiesOnlyAFileThatHoldsSomething) {
  const std::string full = dir / "full.txt";
  const std::string empty = dir / "empty.txt";
  WriteExactly(full, "old bytes");
  WriteExactly(empty, "");
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const std::string& path : {full, empty}) {
    ASSERT_EQ(utimensat(AT_FDCWD, test_support::NativePath(path).c_str(), past, 0), 0);
    auto file = os.Open(path, OpenMode::kWriteTruncate);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Close());
  }
  struct stat info;
  ASSERT_EQ(stat(test_support::NativePath(full).c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_NE(info.st_mtim.tv_sec, past[0].tv_sec);
  ASSERT_EQ(stat(test_support::NativePath(empty).c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_EQ(info.st_mtim.tv_sec, past[0].tv_sec);
  // A missing file is created, empty.
  auto created = os.Open(dir / "new.txt", OpenMode::kWriteTruncate);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->Close());
  EXPECT_EQ(test_support::ReadBytes(dir / "new.txt"), "");
}

// From 2 MiB on a text buffer is a mapping of its own rather than a heap
// block: every byte of it must be there, and giving it back must work.
TEST_F(PosixPlatformTest, LargeTextBuffersAreWholeAndGivenBack) {
  for (size_t size : {size_t{2097151}, size_t{2097152}, size_t{2097153}, size_t{6291456} + 4095}) {
    for (int round = 0; round < 3; ++round) {
      char* text = os.AllocateText(size);
      ASSERT_NE(text, nullptr) << size;
      text[0] = 'a';
      text[size / 2] = 'b';
      text[size - 1] = 'z';
      EXPECT_EQ(text[0], 'a');
      EXPECT_EQ(text[size - 1], 'z');
      os.ReleaseText(text, size);
    }
  }
}

// A large buffer has all its pages before the read needs them: the read
// then copies into memory that is there, rather than taking a fault every
// 4 KiB on the way. Fresh pages read as zeros.
TEST_F(PosixPlatformTest, LargeTextBuffersHaveTheirPagesAtOnce) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
#if defined(MADV_POPULATE_WRITE)
  const bool kernelPopulates = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
#else
  const bool kernelPopulates = false;
#endif
  munmap(probe, page);
  if (!kernelPopulates) GTEST_SKIP() << "this kernel cannot put pages in place ahead of use";

  for (size_t size : {size_t{2097152}, size_t{2097153}, size_t{10485760} + 4095}) {
    char* text = os.AllocateText(size);
    ASSERT_NE(text, nullptr) << size;
    const size_t pages = (size + page - 1) / page;
    std::vector<unsigned char> resident(pages);
    ASSERT_EQ(mincore(text, size, resident.data()), 0) << size;
    size_t missing = 0;
    for (unsigned char flags : resident) missing += (flags & 1) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0u) << size;
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(text[size - 1], 0);
    os.ReleaseText(text, size);
  }
}

}  // namespace
}  // namespace corvalith
