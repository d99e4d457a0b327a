#include "plugin/win32_dialog/dialog_window.hpp"

#include "platform/win32_module.hpp"

namespace corvalith::win32 {

INT_PTR DialogWindow::RunDialog(HWND owner) {
  INT_PTR result = DialogBoxParamA(platform::OwnModule(), MAKEINTRESOURCEA(templateId_), owner,
                                   &DialogWindow::Procedure, reinterpret_cast<LPARAM>(this));
  window_ = nullptr;
  return result;
}

void DialogWindow::EndWith(INT_PTR result) { EndDialog(window_, result); }

INT_PTR CALLBACK DialogWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogWindow* self = nullptr;
  if (message == WM_INITDIALOG) {
    // DialogBoxParamA hands `this` over here, before any handler needs it.
    self = reinterpret_cast<DialogWindow*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  } else {
    self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrA(window, DWLP_USER));
  }
  if (self == nullptr) return FALSE;

  // No exception may unwind through the system's frames above us: one that
  // reaches here ends the dialog as a Cancel would.
  try {
    switch (message) {
      case WM_INITDIALOG:
        self->OnInitDialog();
        return TRUE;  // focus to the first tab stop
      case WM_COMMAND:
        // Only clicks: the list box's and the edit fields' notifications are
        // not the dialog's business.
        if (HIWORD(wParam) == BN_CLICKED) self->OnButton(LOWORD(wParam));
        return TRUE;
      case WM_CLOSE:
        self->OnButton(IDCANCEL);
        return TRUE;
      default:
        return FALSE;
    }
  } catch (...) {
    EndDialog(window, IDCANCEL);
    return TRUE;
  }
}

}  // namespace corvalith::win32
