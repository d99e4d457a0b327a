#include <sys/mman.h>

#include <cstdlib>

#include "platform/os.hpp"

namespace corvalith::platform::os {

namespace {

// Below this a buffer comes from malloc; from it on, from a mapping of its
// own. A whole message read at once into fresh 4 KiB pages takes a page
// fault for each of them, which costs more than the read itself; huge pages
// (2 MiB) cut that to a handful.
constexpr size_t kMappedFrom = 2 * 1024 * 1024;

}  // namespace

char* AllocateText(size_t size) {
  if (size < kMappedFrom) return static_cast<char*>(std::malloc(size));
  void* text = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (text == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
  // Only advice: where the kernel has no huge pages, 4 KiB pages serve.
  madvise(text, size, MADV_HUGEPAGE);
#endif
  return static_cast<char*>(text);
}

void ReleaseText(char* text, size_t size) {
  if (text == nullptr) return;
  if (size < kMappedFrom) {
    std::free(text);
  } else {
    munmap(text, size);
  }
}

}  // namespace corvalith::platform::os
