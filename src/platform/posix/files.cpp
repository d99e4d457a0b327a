#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/platform.hpp"
#include "platform/posix/paths.hpp"
#include "platform/temporary_names.hpp"

namespace corvalith::platform {

namespace {

// The most bytes handed to one write(). The kernel caches a new file's
// bytes in folios as large as each write (up to 2 MiB on ext4), and one of
// 512 KiB or more is most often cut from its largest free blocks, the ones
// a virtual machine hands back to its host, where every 4 KiB costs the
// host a fault of its own. Into a new file, a few seconds after the last
// large one, 100 MiB took 72-93 ms to write 512 KiB at a time and 36-41 ms
// 256 KiB at a time; 64 and 128 KiB did no better than 256.
constexpr size_t kLargestWrite = 256 * 1024;

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { Close(); }

  int64_t Read(char* buffer, size_t size) override {
    for (;;) {
      ssize_t got = read(fd_, buffer, size);
      if (got >= 0 || errno != EINTR) return got;
    }
  }

  int64_t WriteSome(const char* data, size_t size) override {
    for (;;) {
      ssize_t put = write(fd_, data, size < kLargestWrite ? size : kLargestWrite);
      if (put > 0) return put;
      if (put == 0 || errno != EINTR) return -1;
    }
  }

  int64_t Seek(int64_t offset, bool fromEnd) override {
    return lseek(fd_, static_cast<off_t>(offset), fromEnd ? SEEK_END : SEEK_SET);
  }

  bool Truncate() override {
    off_t here = lseek(fd_, 0, SEEK_CUR);
    return here >= 0 && ftruncate(fd_, here) == 0;
  }

  bool Flush() override { return fsync(fd_) == 0; }

  bool Close() override {
    if (fd_ >= 0) {
      closed_ok_ = close(fd_) == 0;
      fd_ = -1;
    }
    return closed_ok_;
  }

 private:
  int fd_;
  bool closed_ok_ = true;
};

OpenError ErrorFromErrno() { return errno == ENOENT || errno == ENOTDIR ? OpenError::kNotFound : OpenError::kOther; }

class PosixLock final : public Lock {
 public:
  explicit PosixLock(int fd) : fd_(fd) {}
  ~PosixLock() override { close(fd_); }  // closing the last descriptor gives the lock up

  LockAttempt TryTake() override {
    for (;;) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return LockAttempt::kTaken;
      if (errno == EWOULDBLOCK) return LockAttempt::kBusy;
      if (errno != EINTR) return LockAttempt::kUnavailable;
    }
  }

 private:
  int fd_;
};

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that `path` ends up naming once every symbolic link on its last
// component is followed: a save writes there, so that the link stays a link.
// A link whose target is missing gives the missing target.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    ssize_t size = readlink(path.c_str(), target, sizeof target - 1);
    if (size < 0) break;
    target[size] = '\0';
    path = target[0] == '/' ? std::string(target) : DirectoryOf(path) + "/" + target;
  }
  return path;
}

void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Emptying is left to ftruncate, and only for a plain file that holds
// something: ext4 takes any truncation to nothing, of an empty file too, for
// a file about to be rewritten, and writes all of it back when it is
// closed (at a gigabyte, a quarter of a second). A host that created the
// file empty has done the emptying already.
int OpenForWriting(const std::string& path, OpenMode mode) {
  const bool emptying = mode == OpenMode::kWriteTruncate;
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | (emptying ? O_CREAT : 0), 0666);
  if (fd < 0 || !emptying) return fd;
  struct stat info;
  if (fstat(fd, &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size == 0)) return fd;
  if (ftruncate(fd, 0) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

// Without O_NONBLOCK, opening a FIFO that no one writes to waits for a
// writer for ever, and a mail with it; with it, the open returns at once and
// the type is told before anything is read.
int OpenForReading(const std::string& path, bool create) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CREAT | O_CLOEXEC, 0666);
  return fd;
}

}  // namespace

std::unique_ptr<File> Platform::Open(const std::string& path, OpenMode mode, OpenError* error) {
  std::string native = ToNativePath(path);
  bool writing = mode == OpenMode::kWriteTruncate || mode == OpenMode::kWriteExisting;
  int fd = writing ? OpenForWriting(native, mode) : OpenForReading(native, mode == OpenMode::kRead);
  OpenError reason = fd < 0 ? ErrorFromErrno() : OpenError::kNone;
  if (fd >= 0 && !writing) {
    // Only a plain file is read whole: POSIX opens a directory for reading,
    // Windows does not, and an entry that names the signature directory
    // itself must fail here as there; a FIFO or a device has no length to
    // measure and may never end.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(fd);
      fd = -1;
      reason = OpenError::kNotAFile;
    } else {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
  }
  if (error != nullptr) *error = reason;
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

SaveTarget Platform::InspectSaveTarget(const std::string& path) {
  std::string native = ToNativePath(path);
  struct stat info;
  if (stat(native.c_str(), &info) != 0) return errno == ENOENT ? SaveTarget::kMissing : SaveTarget::kReadOnly;
  if (!S_ISREG(info.st_mode)) return SaveTarget::kReadOnly;
  // No write permission bit at all means the user made it read-only, which
  // holds even for root, whom access() would let through.
  if ((info.st_mode & 0222) == 0 || access(native.c_str(), W_OK) != 0) return SaveTarget::kReadOnly;
  // A new file in its place would leave the other names with the old list.
  if (info.st_nlink > 1) return SaveTarget::kInPlace;
  return SaveTarget::kReplaceable;
}

std::unique_ptr<File> Platform::CreateTemporary(const std::string& path, const std::string& permissionsOf,
                                                std::string& tempPath) {
  static std::atomic<unsigned> made{0};
  const std::string target = FollowLinks(ToNativePath(path));
  struct stat old;
  const bool exists = stat(ToNativePath(permissionsOf).c_str(), &old) == 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target, static_cast<unsigned long>(getpid()), made++);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return nullptr;
    // The owner first: a change of owner may clear the mode's set-id bits.
    // Only root may give a file away; anyone may keep what is theirs.
    struct stat mine;
    bool same = !exists || ((fchown(fd, old.st_uid, old.st_gid) == 0 ||
                             (fstat(fd, &mine) == 0 && mine.st_uid == old.st_uid && mine.st_gid == old.st_gid)) &&
                            fchmod(fd, old.st_mode & 07777) == 0);
    if (!same) {
      close(fd);
      unlink(name.c_str());
      return nullptr;
    }
    tempPath = name;
    return std::make_unique<PosixFile>(fd);
  }
  return nullptr;
}

void Platform::RemoveTemporaries(const std::string& path) {
  const std::string target = FollowLinks(ToNativePath(path));
  const std::string directory = DirectoryOf(target);
  const size_t slash = target.rfind('/');
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    if (IsTemporaryName(entry->d_name, base)) stale.push_back(directory + "/" + entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : stale) unlink(name.c_str());
  if (!stale.empty()) SyncDirectory(directory);
}

ReplaceResult Platform::Replace(const std::string& from, const std::string& to) {
  const std::string target = FollowLinks(ToNativePath(to));
  if (rename(ToNativePath(from).c_str(), target.c_str()) != 0) return ReplaceResult::kFailed;
  // The new name is durable only once the directory that holds it is.
  SyncDirectory(DirectoryOf(target));
  return ReplaceResult::kDone;
}

std::unique_ptr<Lock> Platform::OpenLock(const std::string& path) {
  std::string native = ToNativePath(path);
  int fd = open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);  // a read-only directory may still hold it
  if (fd < 0) return nullptr;
  return std::make_unique<PosixLock>(fd);
}

bool Platform::Remove(const std::string& path) {
  const std::string native = ToNativePath(path);
  if (unlink(native.c_str()) != 0) return false;
  SyncDirectory(DirectoryOf(native));
  return true;
}

}  // namespace corvalith::platform
