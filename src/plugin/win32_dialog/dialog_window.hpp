// A modal dialog from a template in the plug-in's own resources, as a class:
// one static dialog procedure finds the object again from the window and
// forwards to its virtual handlers.
#pragma once

#include <windows.h>

namespace corvalith::win32 {

class DialogWindow {
 public:
  explicit DialogWindow(int templateId) : templateId_(templateId) {}
  virtual ~DialogWindow() = default;
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // Creates the dialog and runs it modally until EndWith; the result given
  // there, or -1 when the dialog could not be created.
  INT_PTR RunDialog(HWND owner);

 protected:
  // The controls exist and the window is not shown yet.
  virtual void OnInitDialog() {}
  // A button was clicked, or Enter (IDOK), Esc or the close box (IDCANCEL).
  virtual void OnButton(int id) = 0;

  void EndWith(INT_PTR result);
  HWND window() const { return window_; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  int templateId_;
  HWND window_ = nullptr;
};

}  // namespace corvalith::win32
