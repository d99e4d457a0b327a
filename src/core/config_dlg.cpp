#include "core/config_dlg.hpp"

#include <algorithm>

#include "core/ascii_case.hpp"
#include "core/messages.hpp"
#include "core/settings.hpp"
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

size_t SortedRowPosition(const std::vector<std::string>& rows, const std::string& text) {
  auto lessIgnoringCase = [](const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      unsigned char x = AsciiLower(static_cast<unsigned char>(a[i]));
      unsigned char y = AsciiLower(static_cast<unsigned char>(b[i]));
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  };
  size_t position = 0;
  while (position < rows.size() && !lessIgnoringCase(text, rows[position])) ++position;
  return position;
}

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
    for (int32_t i = 0; i < SignatureList.count; ++i) {
      if (const std::string* entry = SignatureEntry(i)) toolkit_.AddRow(*entry);
    }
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
  switch (id) {
    case dialog_ids::kAdd:
      OnAdd();
      break;
    case dialog_ids::kRemove:
      OnRemove();
      break;
    case dialog_ids::kAdvanced:
      OnAdvanced();
      break;
    case dialog_ids::kOk:
      OnOK();
      break;
    case dialog_ids::kCancel:
      OnCancel();
      break;
    default:
      break;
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
  SignatureList.count = static_cast<int32_t>(fields.total);
  SignatureList.mode = fields.choice == 1 ? ChoiceMode::Sequential : ChoiceMode::Random;
  ReplaceSignatureFiles();
  SignatureList.lastIndex = 0;
  // The rows go in in the list box's sorted order.
  for (int32_t i = 0; toolkit_.RowCount() > 0 && i < SignatureList.count; ++i) {
    std::string row = toolkit_.RowText(0);
    if (row == fields.lastSignature) SignatureList.lastIndex = i;
    (*SignatureList.files)[static_cast<size_t>(i)] = row;
    toolkit_.DeleteRow(0);
  }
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
  dialog.signatureDir = std::string(configDirectory != nullptr ? configDirectory : "") + "\\Corvalith";
  dialog.DoModal();
}

}  // namespace corvalith
