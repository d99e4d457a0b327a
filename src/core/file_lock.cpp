#include "core/file_lock.hpp"

#include <algorithm>
#include <thread>
#include <vector>

namespace corvalith {

namespace {

// The locks this process has taken, by path, and how deep in each it is.
// One thread, a path or two: a list does.
struct Holding {
  std::string path;
  int depth;
  FileLock::State state;
};
std::vector<Holding> holdings;
std::vector<std::string> deferredMessages;
std::chrono::milliseconds waitBound = kLockWaitBound;

// Often enough that a lock given up is taken at once as a person sees it;
// seldom enough to cost nothing.
constexpr std::chrono::milliseconds kRetryPause{10};

bool AnyHeld() {
  return std::any_of(holdings.begin(), holdings.end(),
                     [](const Holding& h) { return h.state == FileLock::State::kHeld; });
}

FileLock::State Take(platform::Lock& lock) {
  const auto deadline = std::chrono::steady_clock::now() + waitBound;
  for (;;) {
    switch (lock.TryTake()) {
      case platform::LockAttempt::kTaken:
        return FileLock::State::kHeld;
      case platform::LockAttempt::kUnavailable:
        return FileLock::State::kUnlocked;
      case platform::LockAttempt::kBusy:
        break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return FileLock::State::kBusy;
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace

FileLock::FileLock(const std::string& path) : path_(path) {
  auto held = std::find_if(holdings.begin(), holdings.end(), [&](const Holding& h) { return h.path == path; });
  if (held != holdings.end()) {
    ++held->depth;
    state_ = held->state;
    return;
  }
  lock_ = platform::CurrentPlatform().OpenLock(path + ".lock");
  state_ = lock_ != nullptr ? Take(*lock_) : State::kUnlocked;
  holdings.push_back({path, 1, state_});
}

FileLock::~FileLock() {
  auto held = std::find_if(holdings.begin(), holdings.end(), [&](const Holding& h) { return h.path == path_; });
  if (held != holdings.end() && --held->depth == 0) holdings.erase(held);
  if (lock_ == nullptr) return;
  lock_.reset();
  if (AnyHeld()) return;
  std::vector<std::string> messages;
  messages.swap(deferredMessages);
  for (const std::string& text : messages) platform::CurrentPlatform().ShowMessage(text.c_str());
}

void ShowWhenUnlocked(const char* text) {
  if (AnyHeld()) {
    deferredMessages.emplace_back(text);
  } else {
    platform::CurrentPlatform().ShowMessage(text);
  }
}

void SetLockWaitBound(std::chrono::milliseconds bound) { waitBound = bound; }

}  // namespace corvalith
