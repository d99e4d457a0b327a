/*
 * Loads icons from OwnModule's resources; LoadIconA shares them, so callers must not destroy them.
 */
#include <windows.h>

#include "platform/platform.hpp"
#include "platform/win32_module.hpp"

namespace corvalith::platform {

IconHandle Platform::LoadResourceIcon(int resourceId) { return LoadIconA(OwnModule(), MAKEINTRESOURCEA(resourceId)); }

}  // namespace corvalith::platform
