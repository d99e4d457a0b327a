// The icons of the module this code is linked into, on a system whose
// modules have no resource section: the plug-in's resources step writes each
// icon's .ico bytes into the table. An icon handle points at one of its
// records.
#pragma once

#include <cstddef>

namespace corvalith::platform {

struct EmbeddedIcon {
  int resourceId;
  const unsigned char* bytes;
  size_t size;
};

struct EmbeddedIconTable {
  const EmbeddedIcon* icons;
  size_t count;
};

// Weak: a program linked without the plug-in's resources (the unit tests)
// has no icons, as a Windows module without them has none to load.
extern const EmbeddedIconTable kEmbeddedIcons __attribute__((weak, visibility("hidden")));

}  // namespace corvalith::platform
