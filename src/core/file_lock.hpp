// The lock that keeps two processes from reading, upgrading or saving one
// settings file at the same time: a lock on a file beside it.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace corvalith {

class FileLock {
 public:
  // Waits for the lock of `path` (the file `path`.lock). Taken again while
  // this process holds it, it is already held. When the lock file cannot be
  // had at all (a read-only directory), the work goes on unlocked, as it
  // would have without the lock.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  std::unique_ptr<platform::Lock> lock_;
};

}  // namespace corvalith
