/*
 * Maps whole pages for the bytes plus one page without access, and copies the bytes up against
 * that last page. The destructor releases the whole mapping, so a view must not outlive its
 * object. A failed system call aborts the process.
 */
#include "support/page_end.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace corvalith::test_support {

namespace {

size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "BytesAtPageEnd: %s failed\n", what);
  std::abort();
}

}  // namespace

BytesAtPageEnd::BytesAtPageEnd(std::string_view bytes) : size_(bytes.size()) {
  const size_t page = PageSize();
  // Rounds up: 5000 bytes with pages of 4096 need 2 data pages, so 3 are mapped and the bytes
  // start at 8192 - 5000 = 3192. Empty input gets no data page, and its view points at the barred
  // page itself.
  const size_t dataPages = (bytes.size() + page - 1) / page;
  mapped_ = (dataPages + 1) * page;
#if defined(_WIN32)
  mapping_ = static_cast<char*>(VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD old = 0;
  if (mapping_ == nullptr) Fail("VirtualAlloc");
  if (!VirtualProtect(mapping_ + dataPages * page, page, PAGE_NOACCESS, &old)) Fail("VirtualProtect");
#else
  void* mapped = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) Fail("mmap");
  mapping_ = static_cast<char*>(mapped);
  if (mprotect(mapping_ + dataPages * page, page, PROT_NONE) != 0) Fail("mprotect");
#endif
  char* start = mapping_ + dataPages * page - bytes.size();
  if (!bytes.empty()) std::memcpy(start, bytes.data(), bytes.size());
  start_ = start;
}

BytesAtPageEnd::~BytesAtPageEnd() {
#if defined(_WIN32)
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, mapped_);
#endif
}

}  // namespace corvalith::test_support
