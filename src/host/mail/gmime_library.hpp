// GMime builds its process-wide tables (charsets, iconv names, parser
// defaults) once, before any other call; each user of it calls this first.
#pragma once

#include <gmime/gmime.h>

namespace corvalith::host {

inline void InitGMime() {
  static const bool initialised = [] {
    g_mime_init();
    return true;
  }();
  (void)initialised;
}

}  // namespace corvalith::host
