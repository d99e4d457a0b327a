#include <windows.h>

#include "platform/platform.hpp"

namespace corvalith::platform {

namespace {

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace

// Straight from the system's virtual memory, not the heap: page-aligned,
// with no heap header in front, and a large message needs one contiguous
// stretch of the process's address space, which the heap's own blocks
// would break up.
char* Platform::AllocateText(size_t size) {
  if (size == 0) size = 1;
  char* text = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (text == nullptr) return nullptr;
  // Every page written once now, as the read would: under Wine a read first
  // touches each page of its buffer, reading it and then writing it, which
  // on fresh memory costs two page faults a page where this costs one.
  static const size_t page = PageSize();
  for (size_t at = 0; at < size; at += page) text[at] = 0;
  return text;
}

void Platform::ReleaseText(char* text, size_t) {
  if (text != nullptr) VirtualFree(text, 0, MEM_RELEASE);
}

}  // namespace corvalith::platform
