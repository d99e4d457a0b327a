#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "platform/platform.hpp"

namespace corvalith::platform {

namespace {

// Below this a buffer comes from the heap; from it on, from a mapping of its
// own, whose pages are all put in place before the read (Populate).
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kMappedFrom = kHugePage;

// A huge page that the kernel has at hand is cleared and mapped in well
// under a tenth of a millisecond. One that takes longer comes from memory
// the kernel must first compact or, in a virtual machine, get back from
// its host, which had taken it: measured on one, 6-8 ms for 2 MiB so got,
// where 4 KiB pages, from the kernel's smaller free blocks, which the host
// never takes, cost about 1 ms per 2 MiB.
constexpr auto kSlowHugePage = std::chrono::milliseconds(1);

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

#if defined(MADV_POPULATE_WRITE) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)

enum class Filled { kAll, kLeftToTheRead, kNoMemory };

Filled Outcome(int result) {
  if (result == 0) return Filled::kAll;
  // A kernel older than the advice (5.14) refuses it; the read then takes
  // the pages one fault at a time, as it always could.
  return errno == EINVAL ? Filled::kLeftToTheRead : Filled::kNoMemory;
}

// Puts every page of the fresh mapping in place now, with one call a
// stretch, rather than with a fault each 4 KiB inside the read, which costs
// about as much again as the page itself. Huge pages first, 2 MiB at a
// time, as long as they come cheap; from the first that does not, the rest
// gets 4 KiB pages: the kernel takes huge pages from the very free blocks
// that a virtual machine gives back to its host, and once one of them is
// slow, the next ones most likely are too. Wrong either way, this costs
// little: a slow page is paid once, and a fast one that looks slow (the
// process was preempted during it) only costs the rest the 4 KiB pages'
// price. With the pages in place, a lack of memory is an answer here, where
// inside the read it would wake the kernel's out-of-memory killer.
Filled Populate(char* text, size_t size) {
  using Clock = std::chrono::steady_clock;
  madvise(text, size, MADV_HUGEPAGE);  // only advice: without huge pages, 4 KiB pages serve
  size_t at = 0;
  while (at < size) {
    const size_t stretch = size - at < kHugePage ? size - at : kHugePage;
    const Clock::time_point start = Clock::now();
    const Filled filled = Outcome(madvise(text + at, stretch, MADV_POPULATE_WRITE));
    if (filled != Filled::kAll) return filled;
    at += stretch;
    if (Clock::now() - start > kSlowHugePage) break;
  }
  if (at == size) return Filled::kAll;
  madvise(text + at, size - at, MADV_NOHUGEPAGE);
  return Outcome(madvise(text + at, size - at, MADV_POPULATE_WRITE));
}

#else

enum class Filled { kLeftToTheRead, kNoMemory };

Filled Populate([[maybe_unused]] char* text, [[maybe_unused]] size_t size) {
#if defined(MADV_HUGEPAGE)
  madvise(text, size, MADV_HUGEPAGE);
#endif
  return Filled::kLeftToTheRead;
}

#endif

}  // namespace

char* Platform::AllocateText(size_t size) {
  if (size >= kMappedFrom) {
    char* text = MapAligned(size);
    if (text != nullptr && Populate(text, size) == Filled::kNoMemory) {
      munmap(text, size);
      return nullptr;
    }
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
