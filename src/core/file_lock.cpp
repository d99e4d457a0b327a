#include "core/file_lock.hpp"

namespace corvalith {

namespace {
// Start-up's upgrade saves the settings inside its own read: one process,
// one thread, so a count of how deep we are is all it takes.
int held = 0;
}  // namespace

FileLock::FileLock(const std::string& path) {
  if (held++ == 0) lock_ = platform::CurrentPlatform().LockExclusive(path + ".lock");
}

FileLock::~FileLock() { --held; }

}  // namespace corvalith
