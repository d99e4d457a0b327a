#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "e2e/support/message_capture.hpp"

namespace corvalith::testing {

namespace {

constexpr char kMessageBoxClass[] = "#32770";
constexpr char kMessageBoxTitle[] = "Corvalith";
constexpr int kMessageTextId = 0xFFFF;  // the static control that holds a message box's text

BOOL CALLBACK MatchOwnMessageBox(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char cls[64] = "";
  char title[64] = "";
  GetClassNameA(window, cls, sizeof cls);
  GetWindowTextA(window, title, sizeof title);
  if (process == GetCurrentProcessId() && lstrcmpA(cls, kMessageBoxClass) == 0 &&
      lstrcmpA(title, kMessageBoxTitle) == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindOwnMessageBox() {
  HWND found = nullptr;
  EnumWindows(MatchOwnMessageBox, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

class MessageCapture::Impl {
 public:
  Impl() : watcher_([this] { Watch(); }) {}
  ~Impl() { Stop(); }

  std::vector<std::string> Stop() {
    if (watcher_.joinable()) {
      stop_ = true;
      watcher_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_;
  }

 private:
  void Watch() {
    while (!stop_) {
      HWND box = FindOwnMessageBox();
      if (box == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      char text[1024] = "";
      GetDlgItemTextA(box, kMessageTextId, text, sizeof text);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        texts_.emplace_back(text);
      }
      PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      // Wait for it to go, so the same box is not read twice; bounded, so a
      // box that will not close fails the test instead of hanging it.
      for (int i = 0; i < 500 && IsWindow(box); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::thread watcher_;
};

MessageCapture::MessageCapture() : impl_(std::make_unique<Impl>()) {}
MessageCapture::~MessageCapture() = default;
std::vector<std::string> MessageCapture::Stop() { return impl_->Stop(); }

std::string Displayed(const std::string& windows1252) { return windows1252; }

}  // namespace corvalith::testing
