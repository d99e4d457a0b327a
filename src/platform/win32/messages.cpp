#include <windows.h>

#include "platform/os.hpp"

namespace corvalith::platform::os {

// Task-modal: start-up waits until the user has read it, and the host's
// windows take no input meanwhile.
void ShowMessage(const char* text) { MessageBoxA(nullptr, text, "Corvalith", MB_OK | MB_TASKMODAL); }

}  // namespace corvalith::platform::os
