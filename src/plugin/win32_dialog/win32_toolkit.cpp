// The dialog toolkit on Win32: template 132 from the DLL's resources, its
// list box, the common file-open dialog and message boxes.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/resource_ids.h"
#include "core/signature_list.hpp"
#include "platform/win32_module.hpp"
#include "plugin/config_toolkit.hpp"
#include "plugin/win32_dialog/dialog_window.hpp"

namespace corvalith {

namespace {

namespace ids = dialog_ids;
// The dialog's own ids come from core/resource_ids.h; OK and Cancel are
// Windows' own.
static_assert(IDOK == ids::kOk && IDCANCEL == ids::kCancel, "OK and Cancel are the system's ids 1 and 2");

// The bytes by which `locale` orders `text` ignoring letter case: two keys
// compare, byte by byte, as the two texts do by the locale's rules.
std::string SortKey(LCID locale, const std::string& text) {
  const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
  int size = LCMapStringA(locale, flags, text.c_str(), -1, nullptr, 0);
  if (size <= 0) return text;
  std::string key(static_cast<size_t>(size), '\0');
  LCMapStringA(locale, flags, text.c_str(), -1, &key[0], size);
  return key;
}
constexpr size_t kPathBuffer = kMaxEntryLength + 1;  // a list entry and its NUL

class Win32Toolkit final : public DialogToolkit, private win32::DialogWindow {
 public:
  Win32Toolkit() : DialogWindow(ids::kTemplate) {}

  DialogEnd RunModal(DialogHandler& handler) override {
    handler_ = &handler;
    INT_PTR result = RunDialog(nullptr);
    handler_ = nullptr;
    return result == IDOK ? DialogEnd::kOk : DialogEnd::kCancel;
  }

  void EndModal(DialogEnd end) override { EndWith(end == DialogEnd::kOk ? IDOK : IDCANCEL); }

  void TransferToControls(const DialogFields& fields) override {
    CheckDlgButton(window(), ids::kAtRandom, fields.choice == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window(), ids::kSequentially, fields.choice == 1 ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(window(), ids::kTotal, fields.total, FALSE);
    SetDlgItemTextA(window(), ids::kLastSignature, fields.lastSignature.c_str());
    SetDlgItemTextA(window(), ids::kDelimiter, fields.delimiter.c_str());
    CheckDlgButton(window(), ids::kMultiplePerFile, fields.multiplePerFile ? BST_CHECKED : BST_UNCHECKED);
  }

  void TransferFromControls(DialogFields& fields) override {
    fields.choice = IsDlgButtonChecked(window(), ids::kAtRandom) == BST_CHECKED       ? 0
                    : IsDlgButtonChecked(window(), ids::kSequentially) == BST_CHECKED ? 1
                                                                                      : -1;
    BOOL read = FALSE;
    fields.total = GetDlgItemInt(window(), ids::kTotal, &read, FALSE);
    fields.lastSignature = ControlText(ids::kLastSignature);
    fields.delimiter = ControlText(ids::kDelimiter);
    fields.multiplePerFile = IsDlgButtonChecked(window(), ids::kMultiplePerFile) == BST_CHECKED;
  }

  WindowRect GetWindowRect() override {
    RECT r{};
    ::GetWindowRect(window(), &r);
    return {r.left, r.top, r.right, r.bottom};
  }

  void SetWindowRect(const WindowRect& r) override {
    SetWindowPos(window(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void AddRow(const std::string& text) override { List(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())); }

  // A list box's own sorted insert compares each new row with a dozen or so
  // others by the locale's rules, which takes seconds for 100,000 rows under
  // Wine. Filling an empty list, the rows are sorted here once, in the list
  // box's own order: by the sort keys of its locale, letter case ignored, as
  // its comparison goes (hyphens, apostrophes and accents weigh as the
  // locale says, not as their bytes), equal rows in the order they came. Each
  // is then put at the end; later rows go in by the list box's own insert.
  // The storage is set aside once, and the list is drawn once, when it is
  // full.
  void AddRows(const std::vector<std::string>& texts) override {
    if (RowCount() > 0) {
      for (const std::string& text : texts) AddRow(text);
      return;
    }
    const LCID locale = static_cast<LCID>(List(LB_GETLOCALE, 0, 0));
    std::vector<std::pair<std::string, const std::string*>> keyed;
    keyed.reserve(texts.size());
    size_t bytes = 0;
    for (const std::string& text : texts) {
      keyed.emplace_back(SortKey(locale, text), &text);
      bytes += text.size() + 1;
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    List(LB_INITSTORAGE, static_cast<WPARAM>(keyed.size()), static_cast<LPARAM>(bytes));
    List(WM_SETREDRAW, FALSE, 0);
    for (const auto& row : keyed) {
      List(LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(row.second->c_str()));
    }
    List(WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
  }

  void DeleteRow(int position) override { List(LB_DELETESTRING, static_cast<WPARAM>(position), 0); }

  std::string RowText(int position) override {
    LRESULT length = List(LB_GETTEXTLEN, static_cast<WPARAM>(position), 0);
    if (length == LB_ERR) return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1);
    List(LB_GETTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
  }

  int RowCount() override { return static_cast<int>(List(LB_GETCOUNT, 0, 0)); }

  int SelectedRow() override {
    LRESULT selected = List(LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
  }

  void SelectRow(int position) override {
    // -1 clears the selection; a position past the last row would leave it.
    if (position < 0 || position >= RowCount()) position = -1;
    List(LB_SETCURSEL, static_cast<WPARAM>(position), 0);
  }

  std::optional<std::string> ChooseFileToOpen(const FileOpenRequest& request) override {
    // The common dialog wants its choices separated by NULs, not bars.
    std::string filter = request.filter;
    for (char& c : filter) {
      if (c == '|') c = '\0';
    }
    // It adds its own dot to the default extension.
    std::string extension = request.defaultExtension;
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);

    char path[kPathBuffer] = "";
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = sizeof path;
    dialog.lpstrInitialDir = request.initialDirectory.c_str();
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags = 0;  // one file, read-only box shown, and nothing has to exist
    if (!GetOpenFileNameA(&dialog)) return std::nullopt;
    return std::string(path);
  }

  void ShowMessageBox(const char* text) override { MessageBoxA(window(), text, platform::kMessageCaption, MB_OK); }

 private:
  void OnInitDialog() override {
    list_ = Control(ids::kSignatureList);
    handler_->OnOpen();
    CenterOnScreen();
  }

  // The template puts the dialog at the screen's top left corner; in the
  // middle of the work area it is where the user looks. Centred as it opens,
  // narrowed or not; "A&dvanced..." then moves only the right edge.
  void CenterOnScreen() {
    RECT area{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return;
    RECT r{};
    ::GetWindowRect(window(), &r);
    int x = area.left + ((area.right - area.left) - (r.right - r.left)) / 2;
    int y = area.top + ((area.bottom - area.top) - (r.bottom - r.top)) / 2;
    SetWindowPos(window(), nullptr, std::max<int>(x, area.left), std::max<int>(y, area.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void OnButton(int id) override { handler_->OnCommand(id); }

  // The list box's window is looked up once, when the dialog opens: under
  // Wine each lookup of a control by its id asks the window server, which
  // made reading back or deleting 100,000 rows take seconds.
  LRESULT List(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessageA(list_, message, wParam, lParam); }

  std::string ControlText(int id) {
    std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(Control(id))) + 1);
    GetDlgItemTextA(window(), id, text.data(), static_cast<int>(text.size()));
    return text.data();
  }

  DialogHandler* handler_ = nullptr;
  HWND list_ = nullptr;
};

}  // namespace

std::unique_ptr<DialogToolkit> MakeConfigToolkit() { return std::make_unique<Win32Toolkit>(); }

}  // namespace corvalith
