#include "platform/os.hpp"

namespace corvalith::platform {

namespace {

// Platform's own methods are the native ones, but for the text buffers,
// whose default is the plain heap that a test's fake relies on.
class OsPlatform final : public Platform {
 public:
  char* AllocateText(size_t size) override { return os::AllocateText(size); }
  void ReleaseText(char* text, size_t size) override { os::ReleaseText(text, size); }
};

Platform* current = nullptr;

}  // namespace

Platform& NativePlatform() {
  static OsPlatform platform;
  return platform;
}

Platform& CurrentPlatform() { return current != nullptr ? *current : NativePlatform(); }

void SetPlatform(Platform* platform) { current = platform; }

}  // namespace corvalith::platform
