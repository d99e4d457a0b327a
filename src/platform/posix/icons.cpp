#include <cstddef>

#include "platform/platform.hpp"

namespace corvalith::platform {

namespace {

// The icons' .ico bytes, embedded at build time: on POSIX an icon handle
// points at one of these records.
struct EmbeddedIcon {
  int resourceId;
  const unsigned char* bytes;
  size_t size;
};

#include "embedded_icons.inc"

}  // namespace

IconHandle Platform::LoadResourceIcon(int resourceId) {
  for (const EmbeddedIcon& icon : kEmbeddedIcons) {
    if (icon.resourceId == resourceId) return const_cast<EmbeddedIcon*>(&icon);
  }
  return nullptr;
}

}  // namespace corvalith::platform
