#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/support/message_capture.hpp"
#include "e2e/support/own_windows_win32.hpp"

namespace corvalith::test_support {

namespace {

constexpr char kMessageBoxTitle[] = "Corvalith";
constexpr int kMessageTextId = 0xFFFF;  // the static control that holds a message box's text

// The plug-in shows its message boxes on the thread that called it, the
// test's own: a hook on that thread sees each box become active and
// answers it with OK, and reads its text as it goes (the text is set after
// the box is first activated). No second thread watches, so none is left
// running while the process ends.
HHOOK hook = nullptr;
int hookUsers = 0;
std::vector<std::string>* catching = nullptr;  // the capture that takes the texts, if any
std::vector<HWND> answered;                    // boxes up now that have had their OK

LRESULT CALLBACK AnswerMessageBoxes(int code, WPARAM wParam, LPARAM lParam) {
  HWND window = reinterpret_cast<HWND>(wParam);
  auto box = std::find(answered.begin(), answered.end(), window);
  if (code == HCBT_ACTIVATE && box == answered.end() && IsDialogTitled(window, kMessageBoxTitle)) {
    answered.push_back(window);
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  } else if (code == HCBT_DESTROYWND && box != answered.end()) {
    answered.erase(box);
    char text[1024] = "";
    GetDlgItemTextA(window, kMessageTextId, text, sizeof text);
    if (catching != nullptr) {
      catching->emplace_back(text);
    } else {
      ADD_FAILURE() << "a message box that no test expected: \"" << text << "\"";
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

void StartAnswering() {
  if (hookUsers++ == 0) hook = SetWindowsHookExA(WH_CBT, AnswerMessageBoxes, nullptr, GetCurrentThreadId());
}

void StopAnswering() {
  if (--hookUsers == 0 && hook != nullptr) {
    UnhookWindowsHookEx(hook);
    hook = nullptr;
  }
}

}  // namespace

class MessageCapture::Impl {
 public:
  Impl() {
    previous_ = catching;
    catching = &texts_;
    StartAnswering();
  }
  ~Impl() { Stop(); }

  std::vector<std::string> Stop() {
    if (active_) {
      active_ = false;
      catching = previous_;
      StopAnswering();
    }
    return texts_;
  }

 private:
  bool active_ = true;
  std::vector<std::string>* previous_ = nullptr;
  std::vector<std::string> texts_;
};

MessageCapture::MessageCapture() : impl_(std::make_unique<Impl>()) {}
MessageCapture::~MessageCapture() = default;
std::vector<std::string> MessageCapture::Stop() { return impl_->Stop(); }

UnexpectedMessageGuard::UnexpectedMessageGuard() { StartAnswering(); }
UnexpectedMessageGuard::~UnexpectedMessageGuard() { StopAnswering(); }

std::string Displayed(const std::string& windows1252) { return windows1252; }

}  // namespace corvalith::test_support
