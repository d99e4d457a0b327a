#include "core/config_dlg.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include "core/ascii_case.hpp"
#include "core/messages.hpp"
#include "core/settings.hpp"
#include "core/signature_directory.hpp"
#include "core/signature_list.hpp"

namespace corvalith {

bool advancedShown = false;
std::string defaultDelimiter;

namespace {

const char kFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
const char kDefaultExtension[] = ".txt";

std::string ToLower(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Both spellings of the separator name the same directory on Windows.
bool SameCharacter(char a, char b) { return a == b || (IsSeparator(a) && IsSeparator(b)); }

}  // namespace

std::string MakeRelativePath(const std::string& path, const std::string& directory) {
  std::string lowerPath = ToLower(path);
  std::string lowerDirectory = ToLower(directory);
  size_t n = lowerDirectory.size();
  bool inside = lowerPath.size() > n && IsSeparator(lowerPath[n]);
  for (size_t i = 0; inside && i < n; ++i) inside = SameCharacter(lowerPath[i], lowerDirectory[i]);
  return inside ? lowerPath.substr(n + 1) : lowerPath;
}

DialogEnd ConfigDlg::DoModal() { return toolkit_.RunModal(*this); }

void ConfigDlg::OnOpen() {
  toolkit_.TransferToControls(fields);
  if (!advancedShown) MoveRightEdge(-kAdvancedWidth);
  if (SignatureList.files) {
    std::vector<std::string> entries;
    entries.reserve(SignatureList.files->size());
    for (int32_t i = 0; i < SignatureList.count; ++i) {
      if (const std::string* entry = SignatureEntry(i)) entries.push_back(*entry);
    }
    // All at once: one by one, a sorted insert each, a long list would
    // fill in time that grows with the square of its length.
    toolkit_.AddRows(entries);
    // A last index from a hand-edited file may lie outside the list: then
    // no signature is shown as the last one.
    const std::string* last = SignatureEntry(SignatureList.lastIndex);
    fields.lastSignature = last != nullptr ? *last : std::string();
    fields.choice = static_cast<int32_t>(SignatureList.mode);
    fields.total = static_cast<uint32_t>(SignatureList.count);
    fields.delimiter = defaultDelimiter;
    toolkit_.TransferToControls(fields);
  } else if (SignatureList.count != 0) {
    toolkit_.ShowMessageBox(messages::kNoSignatureList);
  }
}

void ConfigDlg::OnCommand(int id) {
  // The buttons the dialog answers; every other command, the list box's
  // own notifications included, is left alone.
  static constexpr struct {
    int id;
    void (ConfigDlg::*handler)();
  } kHandlers[] = {{dialog_ids::kAdd, &ConfigDlg::OnAdd},
                   {dialog_ids::kRemove, &ConfigDlg::OnRemove},
                   {dialog_ids::kAdvanced, &ConfigDlg::OnAdvanced},
                   {dialog_ids::kOk, &ConfigDlg::OnOK},
                   {dialog_ids::kCancel, &ConfigDlg::OnCancel}};
  for (const auto& command : kHandlers) {
    if (command.id == id) (this->*command.handler)();
  }
}

void ConfigDlg::OnAdd() {
  std::optional<std::string> chosen = toolkit_.ChooseFileToOpen({kFilter, kDefaultExtension, signatureDir});
  if (!chosen) return;
  // Read the controls first, so that a radio button the user has just
  // selected is shown again rather than the one the dialog opened with.
  toolkit_.TransferFromControls(fields);
  toolkit_.AddRow(MakeRelativePath(*chosen, signatureDir));
  fields.total += 1;
  toolkit_.TransferToControls(fields);
}

void ConfigDlg::OnRemove() {
  int position = toolkit_.SelectedRow();
  if (position < 0) return;
  toolkit_.TransferFromControls(fields);
  toolkit_.DeleteRow(position);
  toolkit_.SelectRow(position);
  fields.total -= 1;
  const int32_t lastIndex = SignatureList.lastIndex;
  if (position == lastIndex) {
    if (fields.total == 0) {
      fields.lastSignature.clear();
    } else {
      // Step back one entry, from the first round to the last one, as the
      // sequential choice goes round; an entry that is not there shows none.
      int32_t previous = lastIndex >= 1 ? lastIndex - 1 : SignatureList.count - 1;
      const std::string* entry = SignatureEntry(previous);
      fields.lastSignature = entry != nullptr ? *entry : std::string();
    }
  }
  toolkit_.TransferToControls(fields);
}

void ConfigDlg::OnAdvanced() {
  advancedShown = !advancedShown;
  MoveRightEdge(advancedShown ? kAdvancedWidth : -kAdvancedWidth);
}

void ConfigDlg::OnOK() {
  toolkit_.TransferFromControls(fields);
  const int32_t count = static_cast<int32_t>(fields.total);
  // The rows go in in the list box's sorted order, the top row first. They
  // are rows in memory already, so no cap on a count read from the file
  // applies; the new list is made whole before anything is replaced, so
  // that running out of memory changes nothing.
  const int32_t taken = std::max(0, std::min(toolkit_.RowCount(), count));
  std::vector<std::string> files;
  int32_t lastIndex = 0;
  try {
    files.resize(static_cast<size_t>(std::max(0, count)));
    for (int32_t i = 0; i < taken; ++i) {
      files[static_cast<size_t>(i)] = toolkit_.RowText(i);
      if (files[static_cast<size_t>(i)] == fields.lastSignature) lastIndex = i;
    }
  } catch (const std::bad_alloc&) {
    toolkit_.ShowMessageBox(messages::kCouldNotSave);
    return;
  }
  SignatureList.count = count;
  SignatureList.mode = fields.choice == 1 ? ChoiceMode::Sequential : ChoiceMode::Random;
  if (count > 0) {
    SignatureList.files.emplace(std::move(files));
  } else {
    SignatureList.files.reset();
  }
  SignatureList.lastIndex = lastIndex;
  // The rows leave the list box, from the bottom up: a list box moves every
  // row below a deleted one up, so taking each row off the top would move
  // the whole list once per row.
  for (int32_t i = taken - 1; i >= 0; --i) toolkit_.DeleteRow(i);
  // The list stays as confirmed, so that the next OK tries the save again.
  if (!WriteSettings(SettingsPath(signatureDir))) toolkit_.ShowMessageBox(messages::kCouldNotSave);
  toolkit_.EndModal(DialogEnd::kOk);
}

void ConfigDlg::OnCancel() { toolkit_.EndModal(DialogEnd::kCancel); }

void ConfigDlg::MoveRightEdge(int32_t pixels) {
  WindowRect rect = toolkit_.GetWindowRect();
  rect.right += pixels;
  toolkit_.SetWindowRect(rect);
}

void RunConfigDialog(DialogToolkit& toolkit, const char* configDirectory) {
  ConfigDlg dialog(toolkit);
  dialog.signatureDir = std::string(configDirectory != nullptr ? configDirectory : "") + "\\" + kSignatureDirName;
  dialog.DoModal();
}

}  // namespace corvalith
