#include "platform/platform.hpp"

namespace corvalith::platform {

namespace {

// Platform's own methods are the native ones; only NativePlatform() and a
// test's fake may make one.
class OsPlatform final : public Platform {};

Platform* current = nullptr;

}  // namespace

Platform& NativePlatform() {
  static OsPlatform platform;
  return platform;
}

Platform& CurrentPlatform() { return current != nullptr ? *current : NativePlatform(); }

void SetPlatform(Platform* platform) { current = platform; }

}  // namespace corvalith::platform
