// Finding this process's own windows under Windows: what the message-box
// capture and the dialog driver both look for.
#pragma once

#include <windows.h>

#include <string>

namespace corvalith::test_support {

std::string WindowText(HWND window);
std::string WindowClass(HWND window);

// Whether `window` is a dialog (message boxes are dialogs too) with exactly
// this title.
bool IsDialogTitled(HWND window, const char* title);

// A visible top-level dialog of this process with this title; with `owner`,
// only one owned by it. Null when there is none.
HWND FindOwnDialog(const char* title, HWND owner = nullptr);

// Cancels and closes every dialog and message box of this process, shown
// or not, so that whatever a test's thread waits in ends.
void CloseOwnDialogs();

}  // namespace corvalith::test_support
