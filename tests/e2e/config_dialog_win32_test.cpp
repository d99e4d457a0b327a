// The real configuration dialog, opened through ems_plugin_config as a host
// opens it. A driver thread finds the dialog by class and title, checks it
// against its template, works it through window messages (the common
// file-open dialog included) and ends it; the test then checks the settings
// file's bytes. Every wait is bounded: a dialog that does not appear or does
// not close fails the test and is closed by force.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/resource_ids.h"
#include "e2e/support/message_capture.hpp"
#include "e2e/support/own_windows_win32.hpp"
#include "e2e/support/plugin_fixture.hpp"

namespace corvalith::test_support {
namespace {

using Rows = std::vector<std::string>;

constexpr char kTitle[] = "Corvalith Configuration";
constexpr auto kPatience = std::chrono::seconds(15);
constexpr int kNarrowing = 165;

// The common file-open dialog's own controls.
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;
constexpr int kFileTypeCombo = 0x470;
constexpr int kReadOnlyBox = 0x410;

bool WaitUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// A click as the button itself reports it. Posted, so that a handler that
// runs a dialog of its own (Add) does not hold up the driver.
void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(dialog, id)));
}

// A click that has been handled when this returns.
void PressAndWait(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(dialog, id)));
}

// A key as the user types it: the dialog's modal loop turns Enter into OK
// and Esc into Cancel.
void Type(HWND dialog, UINT key) {
  HWND focus = Item(dialog, IDOK);
  PostMessageA(focus, WM_KEYDOWN, key, 1);
  PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
}

// The rows of any list box, top first.
Rows RowsOf(HWND list) {
  Rows rows;
  LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::vector<char> row(static_cast<size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)) + 1);
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()));
    rows.emplace_back(row.data());
  }
  return rows;
}

Rows ListRows(HWND dialog) { return RowsOf(Item(dialog, IDC_SIGNATURE_LIST)); }

int SelectedRow(HWND dialog) {
  LRESULT selected = SendMessageA(Item(dialog, IDC_SIGNATURE_LIST), LB_GETCURSEL, 0, 0);
  return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

int CheckedRadio(HWND dialog) {
  if (IsDlgButtonChecked(dialog, IDC_AT_RANDOM) == BST_CHECKED) return 0;
  if (IsDlgButtonChecked(dialog, IDC_SEQUENTIALLY) == BST_CHECKED) return 1;
  return -1;
}

int OuterWidth(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r.right - r.left;
}

// The dialog's outer width with the advanced part shown: the template's
// width in this font's pixels, plus the frame.
int FullWidth(HWND dialog) {
  RECT template_size{0, 0, 342, 161};
  MapDialogRect(dialog, &template_size);
  RECT client{};
  GetClientRect(dialog, &client);
  return template_size.right + (OuterWidth(dialog) - client.right);
}

// Runs `script` on the dialog once it is shown, on a thread of its own,
// while the test's thread sits in ems_plugin_config.
class DialogDriver {
 public:
  explicit DialogDriver(std::function<void(HWND)> script) : thread_([this, script] { Drive(script); }) {}
  ~DialogDriver() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Drive(const std::function<void(HWND)>& script) {
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = FindOwnDialog(kTitle)) != nullptr; })) {
      ADD_FAILURE() << "the dialog did not appear";
      CloseOwnDialogs();  // whatever it is waiting in, so the test can end
      return;
    }
    script(dialog);
    if (!WaitUntil([&] { return !IsWindow(dialog); })) {
      ADD_FAILURE() << "the dialog did not close";
      CloseOwnDialogs();
    }
  }

  std::thread thread_;
};

// Answers the file-open dialog that "&Add..." opens: types `name` into its
// file name box and presses OK, or presses Cancel when `name` is empty.
// Returns the folder it opened in.
std::string AnswerFileOpen(HWND dialog, const std::string& name, std::vector<std::string>* fileTypes = nullptr) {
  HWND open = nullptr;
  if (!WaitUntil([&] { return (open = FindOwnDialog("Open", dialog)) != nullptr; })) {
    ADD_FAILURE() << "no file-open dialog owned by the dialog";
    return std::string();
  }
  char folder[MAX_PATH] = "";
  SendMessageA(open, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
  if (fileTypes != nullptr) {
    HWND types = Item(open, kFileTypeCombo);
    LRESULT count = SendMessageA(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char type[256] = "";
      SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(type));
      fileTypes->push_back(type);
    }
    fileTypes->push_back("selected " + std::to_string(SendMessageA(types, CB_GETCURSEL, 0, 0)));
    fileTypes->push_back(std::string("read-only box ") +
                         (IsWindowVisible(Item(open, kReadOnlyBox)) ? "shown" : "hidden"));
  }
  if (name.empty()) {
    Press(open, IDCANCEL);
  } else {
    HWND box = Item(open, kFileNameCombo) != nullptr ? Item(open, kFileNameCombo) : Item(open, kFileNameEdit);
    SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    Press(open, IDOK);
  }
  if (!WaitUntil([&] { return !IsWindow(open); })) ADD_FAILURE() << "the file-open dialog did not close";
  return folder;
}

// "&Add..." with the file dialog answered; returns once the row is in.
void Add(HWND dialog, const std::string& name, std::string* folder = nullptr,
         std::vector<std::string>* fileTypes = nullptr) {
  size_t before = ListRows(dialog).size();
  Press(dialog, IDC_ADD);
  std::string opened = AnswerFileOpen(dialog, name, fileTypes);
  if (folder != nullptr) *folder = opened;
  if (!name.empty() && !WaitUntil([&] { return ListRows(dialog).size() == before + 1; })) {
    ADD_FAILURE() << "no row was added for " << name;
  }
}

class ConfigDialogTest : public PluginTest {
 protected:
  void WriteSettings(const std::string& bytes) {
    MakeDirectory(SignatureDir());
    WriteBytes(SettingsPath(), bytes);
  }
  int32_t Configure() { return ems().plugin_config(nullptr, dir.path().c_str(), nullptr, nullptr); }
};

// Live windows show the template's styles but for two that the system
// changes as it goes: the list box keeps WS_VSCROLL only while its scroll
// bar is needed, and a checked radio button takes the tab stop. Neither is
// checked here. Each row is one control as the template describes it.
struct ControlTemplate {
  int id;
  const char* cls;
  const char* caption;  // null: not checked (the edit fields show values)
  RECT units;           // x, y, width, height in dialog units
  DWORD style;          // bits that must be set
  DWORD absent;         // bits that must be clear
  bool visible;
  bool enabled;
};

const ControlTemplate kTemplate[] = {
    {IDOK, "Button", "&OK", {170, 120, 50, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON, 0, true, true},
    {IDCANCEL, "Button", "&Cancel", {170, 140, 50, 14}, WS_TABSTOP | BS_PUSHBUTTON, 0, true, true},
    {IDC_SIGNATURE_LIST,
     "ListBox",
     "",
     {5, 25, 215, 90},
     WS_TABSTOP | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
     LBS_MULTIPLESEL | LBS_EXTENDEDSEL,
     true,
     true},
    {0xFFFF, "Static", "Signature Files", {5, 10, 80, 8}, WS_GROUP, 0, true, true},
    {IDC_ADD, "Button", "&Add...", {5, 120, 50, 14}, WS_TABSTOP, 0, true, true},
    {IDC_REMOVE, "Button", "&Remove", {60, 120, 50, 14}, WS_TABSTOP, 0, true, true},
    {0xFFFF, "Static", "Total signatures:", {120, 10, 55, 10}, WS_GROUP, 0, true, true},
    {IDC_TOTAL, "Edit", nullptr, {180, 5, 30, 15}, WS_TABSTOP | ES_AUTOHSCROLL, 0, true, false},
    {0xFFFF, "Static", "Choose signature:", {240, 20, 60, 10}, WS_GROUP, 0, true, true},
    {IDC_AT_RANDOM, "Button", "At random", {245, 35, 80, 10}, WS_GROUP | BS_AUTORADIOBUTTON, 0, true, true},
    {IDC_SEQUENTIALLY, "Button", "Sequentially", {245, 46, 80, 10}, BS_AUTORADIOBUTTON, WS_GROUP, true, true},
    {0xFFFF, "Static", "Last signature:", {240, 60, 55, 10}, WS_GROUP, 0, true, true},
    {IDC_LAST_SIGNATURE, "Edit", nullptr, {240, 70, 85, 14}, WS_TABSTOP | ES_AUTOHSCROLL, 0, true, false},
    {0xFFFF, "Static", "Delimiter:", {240, 120, 55, 10}, WS_GROUP, 0, false, true},
    {IDC_DELIMITER, "Edit", "", {240, 130, 85, 14}, WS_TABSTOP | ES_AUTOHSCROLL, 0, false, true},
    {IDC_ADVANCED, "Button", "A&dvanced...", {5, 140, 50, 15}, WS_TABSTOP, 0, true, true},
    {IDC_MULTIPLE_PER_FILE,
     "Button",
     "Multiple signatures per file",
     {240, 100, 80, 20},
     WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE | BS_TOP,
     0,
     false,
     true},
    {0xFFFF, "Button", "Advanced", {235, 5, 95, 150}, BS_GROUPBOX, 0, true, true},
};

// The controls in creation order, which is also the order of the tab key.
void ExpectTheTemplatesControls(HWND dialog) {
  HWND control = GetWindow(dialog, GW_CHILD);
  for (const ControlTemplate& item : kTemplate) {
    ASSERT_NE(control, nullptr) << "fewer controls than the template has";
    SCOPED_TRACE("control " + std::to_string(&item - kTemplate + 1));
    EXPECT_EQ(GetDlgCtrlID(control), item.id);
    EXPECT_STRCASEEQ(WindowClass(control).c_str(), item.cls);
    if (item.caption != nullptr) {
      EXPECT_EQ(WindowText(control), item.caption);
    }
    // Position and size are converted each on its own, as the dialog
    // manager does it.
    RECT want = item.units;
    MapDialogRect(dialog, &want);
    RECT got{};
    GetWindowRect(control, &got);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right - got.left, want.right);
    EXPECT_EQ(got.bottom - got.top, want.bottom);
    DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(control, GWL_EXSTYLE));
    if (std::string(item.cls) == "Button") {
      EXPECT_EQ(style & BS_TYPEMASK, item.style & BS_TYPEMASK);
    }
    EXPECT_EQ(style & item.style, item.style);
    EXPECT_EQ(style & item.absent, 0u);
    if (std::string(item.cls) == "Edit" || std::string(item.cls) == "ListBox") {
      // The dialog manager may draw a border as a sunken edge.
      EXPECT_TRUE((style & WS_BORDER) != 0 || (exStyle & WS_EX_CLIENTEDGE) != 0);
    }
    EXPECT_EQ(IsWindowVisible(control) != FALSE, item.visible);
    EXPECT_EQ(IsWindowEnabled(control) != FALSE, item.enabled);
    control = GetWindow(control, GW_HWNDNEXT);
  }
  EXPECT_EQ(control, nullptr) << "more controls than the template has";
}

TEST_F(ConfigDialogTest, OpensAsItsTemplateSaysWithTheListSorted) {
  const std::string settings = CrLf({"Corvalith v1.01 INI", "3", "sequential", "0", "c.txt", "a.txt", "B.txt"});
  WriteSettings(settings);
  StartUp();

  DialogDriver driver([&](HWND dialog) {
    DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
              static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
    EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(font.lfHeight, -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)), IDOK);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &gui);
    EXPECT_EQ(gui.hwndFocus, Item(dialog, IDOK));

    ExpectTheTemplatesControls(dialog);

    EXPECT_EQ(OuterWidth(dialog), FullWidth(dialog) - kNarrowing);
    EXPECT_EQ(ListRows(dialog), Rows({"a.txt", "B.txt", "c.txt"}));
    EXPECT_EQ(WindowText(Item(dialog, IDC_TOTAL)), "3");
    EXPECT_EQ(WindowText(Item(dialog, IDC_LAST_SIGNATURE)), "c.txt");
    EXPECT_EQ(CheckedRadio(dialog), 1);
    EXPECT_EQ(SelectedRow(dialog), -1);
    PostMessageA(dialog, WM_CLOSE, 0, 0);  // the close box
  });
  EXPECT_EQ(Configure(), 0);
  driver.Join();
  EXPECT_EQ(ReadBytes(SettingsPath()), settings);
}

TEST_F(ConfigDialogTest, AddRemoveAndTheChoiceAreSavedByOk) {
  WriteSettings(CrLf({"Corvalith v1.01 INI", "3", "random", "2", "a.txt", "b.txt", "c.txt"}));
  WriteBytes(SignatureDir() + "\\notes.txt", "");
  StartUp();
  std::string folder;
  std::vector<std::string> fileTypes;

  DialogDriver driver([&](HWND dialog) {
    SendMessageA(Item(dialog, IDC_SEQUENTIALLY), BM_CLICK, 0, 0);
    ASSERT_EQ(CheckedRadio(dialog), 1);

    // A file in the signature directory, its path spelled in capitals and
    // without its extension; then one that is not there, in a folder that
    // is not there either.
    std::string upper = SignatureDir();
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return static_cast<char>(toupper(c)); });
    Add(dialog, upper + "\\NOTES", &folder, &fileTypes);
    Add(dialog, "");  // cancelled: nothing changes
    Add(dialog, "C:\\No\\Such\\Home.TXT");
    EXPECT_EQ(ListRows(dialog), Rows({"a.txt", "b.txt", "c.txt", "c:\\no\\such\\home.txt", "notes.txt"}));
    EXPECT_EQ(WindowText(Item(dialog, IDC_TOTAL)), "5");
    EXPECT_EQ(CheckedRadio(dialog), 1);

    PressAndWait(dialog, IDC_REMOVE);  // nothing selected
    EXPECT_EQ(ListRows(dialog).size(), 5u);

    // Row 2 is the last signature: the field steps back to the entry before.
    SendMessageA(Item(dialog, IDC_SIGNATURE_LIST), LB_SETCURSEL, 2, 0);
    PressAndWait(dialog, IDC_REMOVE);
    EXPECT_EQ(ListRows(dialog), Rows({"a.txt", "b.txt", "c:\\no\\such\\home.txt", "notes.txt"}));
    EXPECT_EQ(SelectedRow(dialog), 2);
    EXPECT_EQ(WindowText(Item(dialog, IDC_TOTAL)), "4");
    EXPECT_EQ(WindowText(Item(dialog, IDC_LAST_SIGNATURE)), "b.txt");
    EXPECT_EQ(CheckedRadio(dialog), 1);
    Type(dialog, VK_RETURN);  // the default button, OK
  });
  EXPECT_EQ(Configure(), 0);
  driver.Join();

  EXPECT_STRCASEEQ(folder.c_str(), SignatureDir().c_str());
  EXPECT_EQ(fileTypes, Rows({"Text Files (*.txt)", "All Files (*.*)", "selected 0", "read-only box shown"}));
  EXPECT_EQ(ReadBytes(SettingsPath()), CrLf({"Corvalith v1.01 INI", "4", "sequential", "1", "a.txt", "b.txt",
                                             "c:\\no\\such\\home.txt", "notes.txt"}));
}

TEST_F(ConfigDialogTest, AdvancedIsRememberedAcrossOpeningsAndEscCancels) {
  const std::string settings = CrLf({"Corvalith v1.01 INI", "1", "random", "0", "a.txt"});
  WriteSettings(settings);
  StartUp();
  struct Opening {
    int presses;
    bool openedFull;
    bool ok;  // else Esc
  };
  for (Opening o : {Opening{1, false, true}, Opening{1, true, false}, Opening{2, false, true}}) {
    SCOPED_TRACE(std::to_string(o.presses) + (o.openedFull ? " full" : " narrowed"));
    // Gone before each opening, so that whether it is written shows.
    std::remove(SettingsPath().c_str());
    ASSERT_FALSE(FileExists(SettingsPath()));
    DialogDriver driver([&](HWND dialog) {
      const int full = FullWidth(dialog);
      EXPECT_EQ(OuterWidth(dialog), o.openedFull ? full : full - kNarrowing);
      bool shown = o.openedFull;
      for (int i = 0; i < o.presses; ++i) {
        PressAndWait(dialog, IDC_ADVANCED);
        shown = !shown;
        EXPECT_EQ(OuterWidth(dialog), shown ? full : full - kNarrowing);
      }
      // A change that Esc must drop.
      if (!o.ok) SendMessageA(Item(dialog, IDC_SEQUENTIALLY), BM_CLICK, 0, 0);
      Type(dialog, o.ok ? VK_RETURN : VK_ESCAPE);
    });
    EXPECT_EQ(Configure(), 0);
    driver.Join();
    // OK with nothing changed writes what was read; Esc writes nothing.
    if (o.ok) {
      EXPECT_EQ(ReadBytes(SettingsPath()), settings);
    } else {
      EXPECT_FALSE(FileExists(SettingsPath()));
    }
  }
}

// The rows as the standard sorted list box orders them, each added on its
// own with LB_ADDSTRING: a hidden list box of the driver's thread.
Rows ListBoxOrder(const Rows& names) {
  HWND list = CreateWindowA("ListBox", "", WS_POPUP | LBS_SORT | LBS_HASSTRINGS, 0, 0, 100, 100, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  for (const std::string& name : names) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  Rows rows = RowsOf(list);
  DestroyWindow(list);
  return rows;
}

// Names whose order by their bytes is not the list box's: hyphens,
// underscores, apostrophes and accented letters (Windows-1252); none equal
// to another by the locale's rules (as "strasse" is to "stra\xDF" "e"), where
// the list box's own insert keeps no order of its own. The dialog
// shows, and OK saves, the list box's own order; an Add then puts a row
// where the list box puts it, beside its twin.
TEST_F(ConfigDialogTest, RowsStandInTheListBoxsOwnOrder) {
  const Rows names{"sig-2",
                   "sig",
                   "sig2",
                   "sig_2",
                   "o'brien.txt",
                   "obrien.txt",
                   "co-op",
                   "coop",
                   "co_op",
                   "\xE9t\xE9.txt",
                   "ete.txt",
                   "\xC9"
                   "cole",
                   "ecole",
                   "zebra",
                   "\xE4pfel",
                   "apfel",
                   "Zo\xEB",
                   "stra\xDF"
                   "e",
                   "_under",
                   "-dash",
                   "'quote",
                   "A.txt",
                   "b.TXT"};
  std::string settings = CrLf({"Corvalith v1.01 INI", std::to_string(names.size()).c_str(), "random", "0"});
  for (const std::string& name : names) settings += name + "\r\n";
  WriteSettings(settings);
  WriteBytes(SignatureDir() + "\\sig-1", "");
  StartUp();

  Rows expected;
  Rows afterAdd;
  Rows shown;
  Rows shownAfterAdd;
  DialogDriver driver([&](HWND dialog) {
    expected = ListBoxOrder(names);
    Rows more = names;
    more.push_back("sig-1");
    afterAdd = ListBoxOrder(more);
    shown = ListRows(dialog);
    Add(dialog, SignatureDir() + "\\sig-1");
    shownAfterAdd = ListRows(dialog);
    Type(dialog, VK_RETURN);
  });
  EXPECT_EQ(Configure(), 0);
  driver.Join();
  // The byte order would put sig-2 before sig2, and every name with an
  // accent after z.
  EXPECT_NE(expected, Rows({}));
  EXPECT_LT(std::find(expected.begin(), expected.end(), "sig2"), std::find(expected.begin(), expected.end(), "sig-2"));
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(shownAfterAdd, afterAdd);
  // The last signature, entry 0 of the file, is found again at its row.
  const auto last = std::find(afterAdd.begin(), afterAdd.end(), "sig-2") - afterAdd.begin();
  std::string saved =
      CrLf({"Corvalith v1.01 INI", std::to_string(afterAdd.size()).c_str(), "random", std::to_string(last).c_str()});
  for (const std::string& name : afterAdd) saved += name + "\r\n";
  EXPECT_EQ(ReadBytes(SettingsPath()), saved);
}

// The same on 3,000 names made of such characters, in no particular order.
TEST_F(ConfigDialogTest, ManyNamesStandInTheListBoxsOwnOrder) {
  const std::string alphabet = "abcez-_'.\xE9\xE8\xE4\xF6\xFC";
  std::mt19937 random(17);
  std::set<std::string> seen;  // in lower case: no two rows equal ignoring case
  Rows names;
  while (names.size() < 3000) {
    std::string name;
    for (size_t n = 3 + random() % 6; name.size() < n;) name += alphabet[random() % alphabet.size()];
    if (random() % 3 == 0) name[0] = static_cast<char>(toupper(static_cast<unsigned char>(name[0])));
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (seen.insert(lower).second) names.push_back(name);
  }
  std::string settings = CrLf({"Corvalith v1.01 INI", "3000", "random", "0"});
  for (const std::string& name : names) settings += name + "\r\n";
  WriteSettings(settings);
  StartUp();
  Rows expected;
  Rows shown;
  DialogDriver driver([&](HWND dialog) {
    expected = ListBoxOrder(names);
    shown = ListRows(dialog);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(Configure(), 0);
  driver.Join();
  ASSERT_EQ(shown.size(), expected.size());
  size_t differences = 0;
  for (size_t i = 0; i < shown.size(); ++i) differences += shown[i] != expected[i];
  EXPECT_EQ(differences, 0u);
}

TEST_F(ConfigDialogTest, WithoutAListItSaysSoAndOpensEmpty) {
  MessageCapture shown;
  DialogDriver driver([&](HWND dialog) {
    EXPECT_TRUE(ListRows(dialog).empty());
    EXPECT_EQ(WindowText(Item(dialog, IDC_TOTAL)), "0");
    EXPECT_EQ(WindowText(Item(dialog, IDC_LAST_SIGNATURE)), "");
    EXPECT_EQ(CheckedRadio(dialog), -1);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(Configure(), 0);  // before start-up: no list was ever read
  driver.Join();
  EXPECT_EQ(shown.Stop(), Rows({"Corvalith: No signature list!"}));
  EXPECT_FALSE(FileExists(SettingsPath()));
}

}  // namespace
}  // namespace corvalith::test_support
