// The configuration dialog's logic: it edits a copy of the signature list in
// its list box, and only OK puts the copy into SignatureList and has the
// settings file written. Cancel, Esc and the close box keep everything.
#pragma once

#include <string>

#include "core/dialog_toolkit.hpp"

namespace corvalith {

// Whether the right-hand part of the dialog (the choice of mode and the last
// signature) is shown. It outlives each dialog, for as long as the library
// stays loaded, and is never saved.
extern bool advancedShown;

// What the hidden Delimiter field is given on opening; empty, never changed.
extern std::string defaultDelimiter;

// The advanced part is cut off by narrowing the window's outer rectangle by
// this many pixels, whatever the font.
constexpr int32_t kAdvancedWidth = 165;

// The list entry for a file the user chose: relative to `directory` when the
// file lies in it, else the whole path; lower case either way (the file
// system finds names in any case). The directory counts only when a path
// separator follows it, so "...\Corvalith2\x.txt" is not taken to lie in
// "...\Corvalith"; '\' and '/' are both separators.
std::string MakeRelativePath(const std::string& path, const std::string& directory);

class ConfigDlg final : private DialogHandler {
 public:
  explicit ConfigDlg(DialogToolkit& toolkit) : toolkit_(toolkit) {}

  // Runs the dialog modally; how it ended.
  DialogEnd DoModal();

  // The values exchanged with the controls.
  DialogFields fields;
  // Where the settings file lives and where the file-open dialog starts; set
  // before DoModal.
  std::string signatureDir;

 private:
  void OnOpen() override;
  void OnCommand(int id) override;

  void OnAdd();
  void OnRemove();
  void OnAdvanced();
  void OnOK();
  void OnCancel();

  // Moves the window's right edge by `pixels`; the other edges stay.
  void MoveRightEdge(int32_t pixels);

  DialogToolkit& toolkit_;
};

// Runs ConfigDlg for the signature directory of `configDirectory` (null
// counts as empty): the directory followed by "\Corvalith".
void RunConfigDialog(DialogToolkit& toolkit, const char* configDirectory);

}  // namespace corvalith
