#include <windows.h>

#include <string>

#include "platform/platform.hpp"
#include "platform/win32_module.hpp"

namespace corvalith::platform {

// Task-modal: start-up waits until the user has read it, and the host's
// windows take no input meanwhile.
void Platform::ShowMessage(const char* text) { MessageBoxA(nullptr, text, kMessageCaption, MB_OK | MB_TASKMODAL); }

// A plug-in inside a mail client has no console: a debugger, or a viewer of
// debug output, is where someone looking after it reads its notices.
void Platform::Notice(const char* text) { OutputDebugStringA((std::string(text) + "\n").c_str()); }

}  // namespace corvalith::platform
