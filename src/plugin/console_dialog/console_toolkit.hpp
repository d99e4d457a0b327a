// The configuration dialog on a console: it shows what the window would
// (the rows with their numbers, the total, the choice, the last signature,
// whether the advanced part is shown) and takes the window's actions as
// typed commands, one a line. It works at a terminal and with commands piped
// in; the end of the input counts as Cancel, so it never waits for a user
// who is not there.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/dialog_toolkit.hpp"
#include "core/list_box_rows.hpp"

namespace corvalith {

class ConsoleToolkit final : public DialogToolkit {
 public:
  // `interactive`: a person types at a terminal, so prompt and wait at
  // message boxes; otherwise echo each command, for a readable transcript.
  ConsoleToolkit(std::istream& in, std::ostream& out, bool interactive);

  DialogEnd RunModal(DialogHandler& handler) override;
  void EndModal(DialogEnd end) override { ended_ = end; }
  void TransferToControls(const DialogFields& fields) override { shown_ = fields; }
  void TransferFromControls(DialogFields& fields) override { fields = shown_; }
  WindowRect GetWindowRect() override { return rect_; }
  void SetWindowRect(const WindowRect& rect) override { rect_ = rect; }
  void AddRow(const std::string& text) override { rows_.Add(text); }
  void AddRows(const std::vector<std::string>& texts) override { rows_.AddAll(texts); }
  void DeleteRow(int position) override { rows_.Delete(position); }
  std::string RowText(int position) override;
  int RowCount() override { return rows_.Count(); }
  int SelectedRow() override { return rows_.Selected(); }
  void SelectRow(int position) override { rows_.Select(position); }
  std::optional<std::string> ChooseFileToOpen(const FileOpenRequest& request) override;
  void ShowMessageBox(const char* text) override;

 private:
  void Show();
  void ShowHelp();
  // After OK: what was saved, or that nothing was.
  void ReportSave();
  // Runs one command line; false when it was not understood.
  bool Execute(const std::string& line, DialogHandler& handler);
  // A row number as typed (counted from 1), made a position; -1 when it
  // names no row.
  int ParseRow(const std::string& word) const;
  std::optional<std::string> ReadLine(const char* prompt);

  std::istream& in_;
  std::ostream& out_;
  bool interactive_;

  DialogFields shown_;
  ListBoxRows rows_;
  WindowRect rect_;
  std::optional<DialogEnd> ended_;
  // The path typed after "add", answered by the next file-open dialog.
  std::optional<std::string> pendingPath_;
  // A line read in answer to the file name that was a command: run next.
  std::optional<std::string> pendingLine_;
  // OK's save failed: it showed the could-not-save message.
  bool saveFailed_ = false;
};

}  // namespace corvalith
