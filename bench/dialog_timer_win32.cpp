// corvalith-dialog-timer CONFIG_DIR: opens the real configuration dialog
// through the plug-in beside it, as a host does, and cancels it as soon as
// it is shown. Prints two times in milliseconds from the call on: until the
// dialog was shown (its list filled), and until the call returned.
// corvalith-bench runs it under Wine.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/os/os.hpp"
#include "host/session/plugin_library.hpp"

using namespace corvalith::host;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvalith-dialog-timer CONFIG_DIR\n");
    return 2;
  }
  PluginLibrary plugin;
  if (plugin.Load(DefaultLibraryPath()) != PluginLibrary::Status::kLoaded) {
    std::fprintf(stderr, "corvalith-dialog-timer: %s\n", plugin.error().c_str());
    return 3;
  }
  const EntryPoints& ems = plugin.ems();
  StartPlugin(ems, os::AbsolutePath(argv[1]));

  using Clock = std::chrono::steady_clock;
  std::atomic<bool> returned{false};
  double shownMs = -1;
  const auto start = Clock::now();
  std::thread driver([&] {
    // Bounded: a dialog that never shows ends the wait after a minute.
    for (int polls = 0; !returned && polls < 60000; ++polls) {
      HWND dialog = FindWindowA("#32770", "Corvalith Configuration");
      if (dialog != nullptr && IsWindowVisible(dialog)) {
        shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
      }
      Sleep(1);
    }
  });
  ems.plugin_config(nullptr, os::AbsolutePath(argv[1]).c_str(), nullptr, nullptr);
  const double callMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  returned = true;
  driver.join();
  std::printf("%.1f %.1f\n", shownMs, callMs);
  return shownMs >= 0 ? 0 : 1;
}
