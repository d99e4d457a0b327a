// The lock that keeps two processes from reading, upgrading or saving one
// settings file at the same time: a lock on a file beside it.
//
// No wait for it is without end: a process stopped while it holds the lock
// (a debugger, a hung window, SIGSTOP) must not hang every mail sent after
// it. The lock is tried for kLockWaitBound; then the work goes on without
// it, each caller deciding what it may still do (start-up reads, a save is
// refused). And no message box waits while the lock is held: what the
// settings have to tell the user while it is (ShowWhenUnlocked) is shown
// once it is given up, in order, so that a second host never waits on the
// first host's user.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace corvalith {

// How long a process waits for the lock that another holds.
inline constexpr std::chrono::milliseconds kLockWaitBound{3000};

class FileLock {
 public:
  enum class State {
    kHeld,      // this process holds the lock
    kUnlocked,  // there is no lock to be had (a read-only directory): the
                // work goes on as it would have without one
    kBusy,      // another process held it for the whole bound
  };

  // Takes the lock of `path` (the file `path`.lock), waiting at most the
  // bound. Taken again for the same path while this process holds it, it
  // is already held (start-up's upgrade saves inside its own read); taken
  // again after the bound ran out, it does not wait a second time.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }

 private:
  std::string path_;
  State state_;
  std::unique_ptr<platform::Lock> lock_;
};

// Shows `text` in the modal box now, or, while this process holds any
// settings lock, once it holds none.
void ShowWhenUnlocked(const char* text);

// How long FileLock waits; kLockWaitBound unless set: by tests, and by
// corvalith-host, whose copy of the core asks for the lock just after the
// plug-in's start-up has waited for it already.
void SetLockWaitBound(std::chrono::milliseconds bound);

}  // namespace corvalith
