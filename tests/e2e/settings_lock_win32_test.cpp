// Two hosts on one profile under Windows: the first host's start-up puts up
// a message box and nobody answers it; the second host's start-up must not
// wait for that user, and shows its own boxes while the first one's is up.
// The first host is corvalith-host.exe, beside this test; every wait here
// is bounded, and the first host is ended by force at the end.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/support/message_capture.hpp"
#include "e2e/support/own_windows_win32.hpp"
#include "e2e/support/plugin_fixture.hpp"

namespace corvalith::test_support {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

struct BoxSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<BoxSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == search->process && IsWindowVisible(window) && IsDialogTitled(window, "Corvalith")) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible message box of the process `process`, or null.
HWND BoxOf(DWORD process) {
  BoxSearch search{process, nullptr};
  EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whether this process could take the lock on `path` now; it gives it
// straight back.
bool LockIsFree(const std::string& path) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED whole{};
  const bool free = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole) != 0;
  if (free) UnlockFileEx(file, 0, 1, 0, &whole);
  CloseHandle(file);
  return free;
}

std::string HostBesideUs() {
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path = self;
  return path.substr(0, path.find_last_of('\\') + 1) + "corvalith-host.exe";
}

class SecondHostTest : public PluginTest {};

TEST_F(SecondHostTest, ShowsItsBoxWhileTheFirstHostsBoxIsUp) {
  MakeDirectory(SignatureDir());
  // Ends after its header: three read errors at every start-up, and the
  // file stays as it is.
  WriteBytes(SettingsPath(), CrLf({"Corvalith v1.01 INI"}));
  std::string command = "\"" + HostBesideUs() + "\" --config-dir \"" + dir.path() + "\" info";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION first{};
  ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &first));
  CloseHandle(first.hThread);

  HWND firstBox = nullptr;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while ((firstBox = BoxOf(first.dwProcessId)) == nullptr && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (firstBox != nullptr) {
    // The first host holds no lock while its box waits for the user.
    EXPECT_TRUE(LockIsFree(SettingsPath() + ".lock"));
    MessageCapture shown;
    StartUp();
    const std::string error =
        "\xA1"
        "Error reading INI file!";
    EXPECT_EQ(shown.Stop(), std::vector<std::string>({error, error, error}));
    EXPECT_TRUE(IsWindow(firstBox) && IsWindowVisible(firstBox)) << "the first host's box went away";
  } else {
    ADD_FAILURE() << "the first host showed no box";
  }
  TerminateProcess(first.hProcess, 1);
  WaitForSingleObject(first.hProcess, 10000);
  CloseHandle(first.hProcess);
  EXPECT_EQ(ReadBytes(SettingsPath()), CrLf({"Corvalith v1.01 INI"}));
}

}  // namespace
}  // namespace corvalith::test_support
