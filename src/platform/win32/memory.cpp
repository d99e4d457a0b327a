#include <cstdlib>

#include "platform/os.hpp"

namespace corvalith::platform::os {

char* AllocateText(size_t size) { return static_cast<char*>(std::malloc(size)); }

void ReleaseText(char* text, size_t) { std::free(text); }

}  // namespace corvalith::platform::os
