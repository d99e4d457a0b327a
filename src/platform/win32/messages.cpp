#include <windows.h>

#include "platform/platform.hpp"
#include "platform/win32_module.hpp"

namespace corvalith::platform {

// Task-modal: start-up waits until the user has read it, and the host's
// windows take no input meanwhile.
void Platform::ShowMessage(const char* text) { MessageBoxA(nullptr, text, kMessageCaption, MB_OK | MB_TASKMODAL); }

}  // namespace corvalith::platform
