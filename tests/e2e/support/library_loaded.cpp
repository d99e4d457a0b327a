/*
 * Asks the system's loader whether the plug-in library is already in this process, without loading
 * it.
 */
#include "e2e/support/library_loaded.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "host/session/plugin_library.hpp"

namespace corvalith::test_support {

bool LibraryIsLoaded() {
#if defined(_WIN32)
  return GetModuleHandleA("CORVALITH.DLL") != nullptr;
#else
  // RTLD_NOLOAD finds only a library already loaded, yet a hit still adds a reference, which
  // dlclose gives back.
  void* handle = dlopen(host::DefaultLibraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
#endif
}

}  // namespace corvalith::test_support
