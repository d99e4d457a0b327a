// The module this code is linked into: the plug-in DLL, not the host's
// program, whose resources hold neither our icons nor our dialog.
#pragma once

#include <windows.h>

namespace corvalith::platform {

HMODULE OwnModule();

}  // namespace corvalith::platform
