/*
 * Walks the top-level windows with EnumWindows and acts on those whose process id is this
 * process's own and whose class is the dialog class. A search travels through the LPARAM as a
 * pointer to a struct on the caller's stack, which stays valid because EnumWindows returns only
 * after the last callback.
 */
#include "e2e/support/own_windows_win32.hpp"

namespace corvalith::test_support {

namespace {

constexpr char kDialogClass[] = "#32770";

bool IsOwn(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId();
}

struct DialogSearch {
  const char* title;
  HWND owner;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  if (IsOwn(window) && IsWindowVisible(window) && IsDialogTitled(window, search->title) &&
      (search->owner == nullptr || GetWindow(window, GW_OWNER) == search->owner)) {
    search->found = window;
    // FALSE ends the enumeration, so the first match is the one reported.
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CloseOwnDialog(HWND window, LPARAM) {
  if (IsOwn(window) && WindowClass(window) == kDialogClass) {
    // Posted rather than sent, so the enumeration does not wait for the dialog's thread to answer.
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

}  // namespace

std::string WindowText(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string WindowClass(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

bool IsDialogTitled(HWND window, const char* title) {
  return WindowClass(window) == kDialogClass && WindowText(window) == title;
}

HWND FindOwnDialog(const char* title, HWND owner) {
  DialogSearch search{title, owner, nullptr};
  EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void CloseOwnDialogs() { EnumWindows(CloseOwnDialog, 0); }

}  // namespace corvalith::test_support
