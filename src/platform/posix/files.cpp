#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os.hpp"
#include "platform/posix/paths.hpp"

namespace corvalith::platform::os {

namespace {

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

  bool Write(const char* data, size_t size) override {
    while (size > 0) {
      ssize_t put = write(fd_, data, size);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      data += put;
      size -= static_cast<size_t>(put);
    }
    return true;
  }

  int64_t Seek(int64_t offset, bool fromEnd) override {
    return lseek(fd_, static_cast<off_t>(offset), fromEnd ? SEEK_END : SEEK_SET);
  }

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

int OpenForReading(const std::string& path, bool create) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  return fd;
}

}  // namespace

std::unique_ptr<File> OpenFile(const std::string& path, OpenMode mode, OpenError* error) {
  std::string native = ToNativePath(path);
  int fd = mode == OpenMode::kWriteTruncate ? open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                                            : OpenForReading(native, mode == OpenMode::kRead);
  OpenError reason = fd < 0 ? ErrorFromErrno() : OpenError::kNone;
  if (fd >= 0) {
    // POSIX opens a directory for reading; Windows does not, and an entry
    // that names the signature directory itself must fail here as there.
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      close(fd);
      fd = -1;
      reason = OpenError::kOther;
    }
  }
  if (error != nullptr) *error = reason;
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  return rename(ToNativePath(from).c_str(), ToNativePath(to).c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return unlink(ToNativePath(path).c_str()) == 0; }

}  // namespace corvalith::platform::os
