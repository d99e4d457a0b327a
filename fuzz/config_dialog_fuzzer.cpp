// The configuration dialog's logic with arbitrary lists and users: a list
// as start-up may leave it (any count, last index and entries), then a run
// of Add (any chosen path), Remove (any row), radio clicks and Advanced,
// ended by OK or Cancel. Also MakeRelativePath on any path and directory.
// Checks, beyond the sanitizers:
// - MakeRelativePath gives the lower-case path, or what follows the
//   directory and one separator when the path lies in it;
// - the Total field always counts the rows, and the Last signature field
//   only ever shows an entry of the list or nothing;
// - OK stores the rows in their sorted order, finds the last signature
//   among them and writes a file that reads back as the same list;
//   Cancel changes neither the list nor the file;
// - the window ends as wide as the Advanced flag says;
// - the list filled at once on opening is the list filled row by row.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/config_dlg.hpp"
#include "core/list_box_rows.hpp"
#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "fuzz_support.hpp"

using namespace corvalith;
using fuzz::Check;

namespace {

const std::string& SignatureDir() {
  static const std::string dir = [] {
    std::string made = fuzz::ScratchDirectory() + "\\Corvalith";
    platform::NativePlatform().MakeDirectory(made);
    return made;
  }();
  return dir;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

void CheckRelativePath(const std::string& path, const std::string& directory) {
  const std::string entry = MakeRelativePath(path, directory);
  std::string lowerPath = path;
  std::transform(lowerPath.begin(), lowerPath.end(), lowerPath.begin(), Lower);
  bool inside = path.size() > directory.size() && IsSeparator(path[directory.size()]);
  for (size_t i = 0; inside && i < directory.size(); ++i) {
    char a = Lower(path[i]);
    char b = Lower(directory[i]);
    inside = a == b || (IsSeparator(a) && IsSeparator(b));
  }
  Check(entry == (inside ? lowerPath.substr(directory.size() + 1) : lowerPath), "MakeRelativePath");
}

// A path or an entry as the system can meet one: no line end or NUL (no
// file name holds one, and the settings reader splits lines there), at
// most 1023 characters.
std::string Text(FuzzedDataProvider& data, size_t most = 1023) {
  std::string text = data.ConsumeRandomLengthString(most);
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\0'; }), text.end());
  return text;
}

class ScriptedToolkit final : public DialogToolkit {
 public:
  explicit ScriptedToolkit(FuzzedDataProvider& data) : data_(data) {}

  DialogFields shown;
  ListBoxRows rows;
  WindowRect rect{10, 20, 10 + 513, 20 + 298};
  bool ended = false;
  DialogEnd end = DialogEnd::kCancel;
  std::vector<std::string> offered;   // every text the Last signature field was given
  std::vector<std::string> rowsAtOk;  // the rows and the Last signature field when OK was pressed
  std::string lastAtOk;

  DialogEnd RunModal(DialogHandler& handler) override {
    handler.OnOpen();
    for (int steps = 0; !ended && steps < 64 && data_.remaining_bytes() > 0; ++steps) {
      Check(shown.total == static_cast<uint32_t>(rows.Count()), "the Total field counts the rows");
      switch (data_.ConsumeIntegralInRange(0, 6)) {
        case 0:
          handler.OnCommand(dialog_ids::kAdd);
          break;
        case 1:
          rows.Select(data_.ConsumeIntegralInRange<int>(-1, rows.Count() - 1));
          handler.OnCommand(dialog_ids::kRemove);
          break;
        case 2:
          shown.choice = data_.ConsumeIntegralInRange(0, 1);
          break;
        case 3:
          handler.OnCommand(dialog_ids::kAdvanced);
          break;
        case 4:
          rowsAtOk = rows.rows();
          lastAtOk = shown.lastSignature;
          handler.OnCommand(dialog_ids::kOk);
          break;
        case 5:
          handler.OnCommand(dialog_ids::kCancel);
          break;
        default:
          handler.OnCommand(data_.ConsumeIntegral<int>());
          break;  // any other command
      }
    }
    if (!ended) handler.OnCommand(dialog_ids::kCancel);
    Check(ended, "the close box ends the dialog");
    return end;
  }
  void EndModal(DialogEnd how) override {
    Check(!ended, "the dialog is ended once");
    ended = true;
    end = how;
  }
  void TransferToControls(const DialogFields& fields) override {
    shown = fields;
    offered.push_back(fields.lastSignature);
  }
  void TransferFromControls(DialogFields& fields) override { fields = shown; }
  WindowRect GetWindowRect() override { return rect; }
  void SetWindowRect(const WindowRect& r) override { rect = r; }
  void AddRow(const std::string& text) override { rows.Add(text); }
  void AddRows(const std::vector<std::string>& texts) override {
    // As AddRow for each in turn would have it.
    ListBoxRows oneByOne = rows;
    for (const std::string& text : texts) oneByOne.Add(text);
    rows.AddAll(texts);
    Check(rows.rows() == oneByOne.rows() && rows.Selected() == oneByOne.Selected(),
          "a list filled at once is the list filled row by row");
  }
  void DeleteRow(int position) override { Check(rows.Delete(position), "a row that is there is deleted"); }
  std::string RowText(int position) override {
    const std::string* text = rows.Text(position);
    Check(text != nullptr, "a row that is there is read");
    return *text;
  }
  int RowCount() override { return rows.Count(); }
  int SelectedRow() override { return rows.Selected(); }
  void SelectRow(int position) override { rows.Select(position); }
  std::optional<std::string> ChooseFileToOpen(const FileOpenRequest& request) override {
    Check(request.initialDirectory == SignatureDir(), "the file-open dialog starts in the signature directory");
    if (data_.ConsumeBool()) return std::nullopt;
    // Often a file in the signature directory, in some letter case.
    std::string path;
    if (data_.ConsumeBool()) {
      path = SignatureDir();
      for (char& c : path) c = data_.ConsumeBool() ? Lower(c) : c;
      path += data_.ConsumeBool() ? "\\" : "/";
    }
    path += Text(data_, 1023 - std::min<size_t>(path.size(), 1023));
    return path;
  }
  void ShowMessageBox(const char*) override {}

 private:
  FuzzedDataProvider& data_;
};

void SetUpList(FuzzedDataProvider& data) {
  ResetSignatureState();
  switch (data.ConsumeIntegralInRange(0, 2)) {
    case 0:
      break;  // settings never read: count -1, no entries
    case 1:
      SignatureList.count = data.ConsumeIntegralInRange<int32_t>(-5, 0);
      break;
    default: {
      SignatureList.count = data.ConsumeIntegralInRange<int32_t>(1, 12);
      ReplaceSignatureFiles();
      for (std::string& entry : *SignatureList.files) entry = Text(data);
    }
  }
  SignatureList.mode = data.ConsumeBool() ? ChoiceMode::Sequential : ChoiceMode::Random;
  SignatureList.lastIndex =
      data.ConsumeBool() ? data.ConsumeIntegral<int32_t>() : data.ConsumeIntegralInRange<int32_t>(-1, 12);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  test_support::FakePlatform& quiet = fuzz::QuietPlatform();
  FuzzedDataProvider data(bytes, size);

  {
    std::string path = data.ConsumeRandomLengthString(2048);
    std::string directory = data.ConsumeRandomLengthString(2048);
    CheckRelativePath(path, directory);
    CheckRelativePath(directory + path, directory);
  }

  SetUpList(data);
  advancedShown = data.ConsumeBool();
  const SignatureListState before = SignatureList;
  const std::string settings = SettingsPath(SignatureDir());
  fuzz::RemoveFile(settings);

  ScriptedToolkit ui(data);
  const WindowRect opened = ui.rect;
  ConfigDlg dialog(ui);
  dialog.signatureDir = SignatureDir();
  const DialogEnd end = dialog.DoModal();

  Check(end == ui.end, "DoModal tells how the dialog ended");
  // The toolkit creates the window at the template's full width.
  const int32_t width = advancedShown ? 0 : -kAdvancedWidth;
  Check(ui.rect.right == opened.right + width && ui.rect.left == opened.left && ui.rect.top == opened.top &&
            ui.rect.bottom == opened.bottom,
        "the window is as wide as the Advanced flag says");
  for (const std::string& text : ui.offered) {
    bool known = text.empty();
    for (int32_t i = 0; !known && i < before.count; ++i) known = before.files && (*before.files)[size_t(i)] == text;
    Check(known, "the Last signature field shows an entry of the list or nothing");
  }

  bool written = false;
  fuzz::ReadBytes(settings, &written);
  if (end == DialogEnd::kCancel) {
    Check(!written, "Cancel writes nothing");
    Check(SignatureList.count == before.count && SignatureList.files == before.files &&
              SignatureList.mode == before.mode && SignatureList.lastIndex == before.lastIndex,
          "Cancel keeps the list");
    return 0;
  }

  Check(written, "OK writes the settings");
  Check(ui.rows.Count() == 0, "OK takes every row");
  const SignatureListState stored = SignatureList;
  Check(stored.count == static_cast<int32_t>(ui.rowsAtOk.size()), "OK counts the rows");
  Check(ui.rowsAtOk.empty() ? !stored.files.has_value() : stored.files == ui.rowsAtOk,
        "OK stores the rows in their order");
  int32_t last = 0;
  for (size_t i = 0; i < ui.rowsAtOk.size(); ++i) {
    if (ui.rowsAtOk[i] == ui.lastAtOk) last = static_cast<int32_t>(i);
  }
  Check(stored.lastIndex == last, "OK finds the last signature among the rows");
  Check(stored.mode == (ui.shown.choice == 1 ? ChoiceMode::Sequential : ChoiceMode::Random), "OK stores the mode");
  // The second read gives back the stored list, empty entries last.
  std::vector<std::string> expected;
  if (stored.files) {
    for (const std::string& e : *stored.files) {
      if (!e.empty()) expected.push_back(e);
    }
    expected.resize(stored.files->size());
  }
  quiet.messages.clear();
  ReadSettings(SignatureDir());
  Check(quiet.messages.empty(), "the file OK wrote reads without a message");
  Check(SignatureList.count == stored.count && SignatureList.mode == stored.mode &&
            SignatureList.lastIndex == stored.lastIndex,
        "the file OK wrote holds the list");
  Check(stored.files ? SignatureList.files == expected : !SignatureList.files.has_value(),
        "the file OK wrote holds the entries");
  return 0;
}
