/*
 * Asks which module holds OwnModule's own address, without adding a reference, so callers must not
 * free it.
 */
#include "platform/win32_module.hpp"

namespace corvalith::platform {

HMODULE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnModule), &module);
  return module;
}

}  // namespace corvalith::platform
