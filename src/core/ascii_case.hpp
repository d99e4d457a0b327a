// Letter case the way the plug-in folds it everywhere: ASCII letters only,
// whatever the locale, so the same bytes compare the same on every system.
#pragma once

namespace corvalith {

inline unsigned char AsciiLower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace corvalith
