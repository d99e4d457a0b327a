#include <windows.h>

#include "platform/platform.hpp"

namespace corvalith::platform {

namespace {

// The module this code lives in: the plug-in DLL, not the host's executable.
HMODULE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnModule), &module);
  return module;
}

}  // namespace

IconHandle Platform::LoadResourceIcon(int resourceId) { return LoadIconA(OwnModule(), MAKEINTRESOURCEA(resourceId)); }

}  // namespace corvalith::platform
