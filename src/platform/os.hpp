// The text buffers' native side: posix/memory.cpp and win32/memory.cpp
// define these two with the contract of Platform::AllocateText and
// Platform::ReleaseText, and native_platform.cpp puts them behind Platform.
// Every other operation is a method of Platform, defined in posix/ or
// win32/ directly.
#pragma once

#include <cstddef>

#include "platform/platform.hpp"

namespace corvalith::platform::os {

char* AllocateText(size_t size);
void ReleaseText(char* text, size_t size);

}  // namespace corvalith::platform::os
