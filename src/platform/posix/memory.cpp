#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/platform.hpp"

namespace corvalith::platform {

namespace {

// Below this a buffer comes from the heap; from it on, from a mapping of its
// own. A whole message read at once into fresh 4 KiB pages takes a page
// fault for each of them, which costs more than the read itself; huge pages
// (2 MiB) cut that to a handful.
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kMappedFrom = kHugePage;

size_t PageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// A mapping of `size` bytes that starts on a huge-page boundary, so that the
// kernel can back all of it with huge pages: the slack before and after the
// boundary is given back at once.
char* MapAligned(size_t size) {
  if (size > SIZE_MAX - kHugePage) return nullptr;
  const size_t mapped = size + kHugePage;
  void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(region);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  const uintptr_t end = (aligned + size + PageSize() - 1) & ~(uintptr_t{PageSize()} - 1);
  if (aligned > start) munmap(region, aligned - start);
  if (start + mapped > end) munmap(reinterpret_cast<void*>(end), start + mapped - end);
  return reinterpret_cast<char*>(aligned);
}

}  // namespace

char* Platform::AllocateText(size_t size) {
  if (size >= kMappedFrom) {
    char* text = MapAligned(size);
#if defined(MADV_HUGEPAGE)
    // Only advice: where the kernel has no huge pages, 4 KiB pages serve.
    if (text != nullptr) madvise(text, size, MADV_HUGEPAGE);
#endif
    return text;
  }
  void* text = nullptr;
  return posix_memalign(&text, PageSize(), size == 0 ? 1 : size) == 0 ? static_cast<char*>(text) : nullptr;
}

void Platform::ReleaseText(char* text, size_t size) {
  if (text == nullptr) return;
  if (size >= kMappedFrom) {
    munmap(text, size);
  } else {
    std::free(text);
  }
}

}  // namespace corvalith::platform
