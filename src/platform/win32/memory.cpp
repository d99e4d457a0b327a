#include <windows.h>

#include "platform/os.hpp"

namespace corvalith::platform::os {

// Straight from the system's virtual memory, not the heap: page-aligned,
// with no heap header in front, and a large message needs one contiguous
// stretch of the process's address space, which the heap's own blocks
// would break up.
char* AllocateText(size_t size) {
  return static_cast<char*>(VirtualAlloc(nullptr, size == 0 ? 1 : size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void ReleaseText(char* text, size_t) {
  if (text != nullptr) VirtualFree(text, 0, MEM_RELEASE);
}

}  // namespace corvalith::platform::os
