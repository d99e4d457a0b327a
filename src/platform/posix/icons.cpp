/*
 * Looks up embedded icons by a linear scan in which the first matching id wins.
 */
#include "platform/platform.hpp"
#include "platform/posix/embedded_icons.hpp"

namespace corvalith::platform {

IconHandle Platform::LoadResourceIcon(int resourceId) {
  // An undefined weak symbol has a null address, so this must precede reading `count`.
  if (&kEmbeddedIcons == nullptr) return nullptr;
  for (size_t i = 0; i < kEmbeddedIcons.count; ++i) {
    const EmbeddedIcon& icon = kEmbeddedIcons.icons[i];
    if (icon.resourceId == resourceId) return const_cast<EmbeddedIcon*>(&icon);
  }
  return nullptr;
}

}  // namespace corvalith::platform
