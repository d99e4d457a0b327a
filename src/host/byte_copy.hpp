// Copying a message from one stream to another as bytes, the one change
// being, when asked, CR LF line ends made LF.
#pragma once

#include <cstdio>
#include <string>

namespace corvalith::host {

enum class LineEnds { kAsTheyAre, kLf };

struct CopyFault {
  bool inRead = false;  // the read side failed, else the write side
  std::string why;      // the C library's text for it
};

// Copies all of `from` to `to` and flushes `to`; false with the fault when
// a read or a write failed.
bool CopyStream(std::FILE* from, std::FILE* to, LineEnds lineEnds, CopyFault& fault);

}  // namespace corvalith::host
