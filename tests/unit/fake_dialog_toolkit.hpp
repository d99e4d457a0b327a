// A dialog toolkit without a window: the controls are plain values a test
// reads and sets, and the user's actions are a script of steps run after
// the dialog has opened.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/dialog_toolkit.hpp"
#include "core/list_box_rows.hpp"

namespace corvalith::test_support {

class FakeDialogToolkit final : public DialogToolkit {
 public:
  // What the controls show.
  DialogFields shown;
  ListBoxRows list;
  WindowRect rect{100, 50, 100 + 513, 50 + 298};

  std::vector<std::string> messages;
  std::vector<FileOpenRequest> fileRequests;
  // Answers to the file-open dialog, in order; none is a cancel.
  std::vector<std::optional<std::string>> fileAnswers;
  // Runs after opening, one step at a time, until the dialog ends. A script
  // that runs out without ending it closes the window (Cancel).
  std::vector<std::function<void(DialogHandler&)>> script;
  std::optional<DialogEnd> ended;

  // Script steps.
  static std::function<void(DialogHandler&)> Press(int id);
  std::function<void(DialogHandler&)> Select(int row);
  std::function<void(DialogHandler&)> Choose(int32_t choice);  // a click on a radio button

  DialogEnd RunModal(DialogHandler& handler) override;
  void EndModal(DialogEnd end) override;
  void TransferToControls(const DialogFields& fields) override { shown = fields; }
  void TransferFromControls(DialogFields& fields) override { fields = shown; }
  WindowRect GetWindowRect() override { return rect; }
  void SetWindowRect(const WindowRect& r) override { rect = r; }
  void AddRow(const std::string& text) override { list.Add(text); }
  void AddRows(const std::vector<std::string>& texts) override { list.AddAll(texts); }
  void DeleteRow(int position) override;
  std::string RowText(int position) override;
  int RowCount() override { return list.Count(); }
  int SelectedRow() override { return list.Selected(); }
  void SelectRow(int position) override { list.Select(position); }
  std::optional<std::string> ChooseFileToOpen(const FileOpenRequest& request) override;
  void ShowMessageBox(const char* text) override { messages.emplace_back(text); }
};

}  // namespace corvalith::test_support
