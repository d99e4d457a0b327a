#include "platform/platform.hpp"

namespace corvalith::platform {

// The system may take fewer bytes than it was given (a pipe, a full disk
// that frees up, a signal): the rest is offered again until all are
// written or one call fails.
bool File::Write(const char* data, size_t size) {
  while (size > 0) {
    const int64_t put = WriteSome(data, size);
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace corvalith::platform
