// What the configuration dialog asks of a window toolkit: the few operations
// its logic needs, so that the same ConfigDlg runs on a Win32 dialog, on a
// console and on a test's fake. Every toolkit keeps its list box sorted the
// way the standard sorted list box does: the Win32 one is that list box, in
// its locale's order; the others keep list_box_rows.hpp's ASCII model of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/resource_ids.h"

namespace corvalith {

// The controls the dialog's logic talks to, by id, from the header that the
// dialog template in the plug-in's resources is written with.
namespace dialog_ids {
constexpr int kTemplate = IDD_CONFIG;
constexpr int kOk = 1;
constexpr int kCancel = 2;  // also Esc and the close box
constexpr int kSignatureList = IDC_SIGNATURE_LIST;
constexpr int kAdd = IDC_ADD;
constexpr int kRemove = IDC_REMOVE;
constexpr int kTotal = IDC_TOTAL;
constexpr int kAtRandom = IDC_AT_RANDOM;
constexpr int kSequentially = IDC_SEQUENTIALLY;
constexpr int kLastSignature = IDC_LAST_SIGNATURE;
constexpr int kDelimiter = IDC_DELIMITER;
constexpr int kAdvanced = IDC_ADVANCED;
constexpr int kMultiplePerFile = IDC_MULTIPLE_PER_FILE;
}  // namespace dialog_ids

// How a modal run ended.
enum class DialogEnd { kOk = 1, kCancel = 2 };

// The values that the two transfers move between the dialog and its
// controls, all of them at once.
struct DialogFields {
  int32_t choice = -1;           // radio group: -1 none, 0 "At random", 1 "Sequentially"
  uint32_t total = 0;            // the Total field, in decimal
  std::string lastSignature;     // the Last signature field
  std::string delimiter;         // a hidden edit field
  bool multiplePerFile = false;  // a hidden check box
};

// The window's outer rectangle in pixels, right and bottom exclusive.
struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct FileOpenRequest {
  // Choices as "name|pattern|name|pattern||", the first one selected.
  std::string filter;
  std::string defaultExtension;  // with its dot
  std::string initialDirectory;
};

// What a toolkit calls while the dialog runs.
class DialogHandler {
 public:
  virtual ~DialogHandler() = default;
  // The controls exist and the window is not shown yet.
  virtual void OnOpen() = 0;
  // A button was pressed: one of the dialog_ids. Enter is kOk; Esc and the
  // close box are kCancel.
  virtual void OnCommand(int id) = 0;
};

class DialogToolkit {
 public:
  virtual ~DialogToolkit() = default;

  // Creates the dialog from its template and runs it modally, calling
  // `handler`, until EndModal. The end of a console's input counts as Cancel.
  virtual DialogEnd RunModal(DialogHandler& handler) = 0;
  virtual void EndModal(DialogEnd end) = 0;

  virtual void TransferToControls(const DialogFields& fields) = 0;
  virtual void TransferFromControls(DialogFields& fields) = 0;

  virtual WindowRect GetWindowRect() = 0;
  virtual void SetWindowRect(const WindowRect& rect) = 0;

  // The list box. Positions count from 0; AddRow puts the row at its sorted
  // place, and the selected row stays selected. SelectedRow is -1 when none
  // is; SelectRow of a position past the last row selects none.
  virtual void AddRow(const std::string& text) = 0;
  // Adds every one of `texts` where AddRow, called for each in turn, would
  // put it, without the cost of so many single inserts: a list of 100,000
  // rows fills at once.
  virtual void AddRows(const std::vector<std::string>& texts) = 0;
  virtual void DeleteRow(int position) = 0;
  virtual std::string RowText(int position) = 0;
  virtual int RowCount() = 0;
  virtual int SelectedRow() = 0;
  virtual void SelectRow(int position) = 0;

  // The file-open dialog, owned by the dialog: the chosen file's full path,
  // or none when the user cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(const FileOpenRequest& request) = 0;

  // A message box with the single button OK; returns once it is dismissed.
  virtual void ShowMessageBox(const char* text) = 0;
};

}  // namespace corvalith
