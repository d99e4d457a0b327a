// Windows only: what the plug-in's Win32 dialog shares with the Win32
// platform, public beside platform.hpp. win32/own_module.cpp defines it.
#pragma once

#include <windows.h>

namespace corvalith::platform {

// The module this code is linked into, the plug-in DLL, not the host's
// program, whose resources hold neither our icons nor our dialog.
HMODULE OwnModule();

// The caption of every message box the plug-in shows.
inline constexpr char kMessageCaption[] = "Corvalith";

}  // namespace corvalith::platform
