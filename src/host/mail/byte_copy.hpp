// Copying a message as bytes between files and streams, the one change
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

// Copies all of `from`, which nothing has read from yet, to `to` and flushes
// `to`; false with the fault when a read or a write failed.
bool CopyStream(std::FILE* from, std::FILE* to, LineEnds lineEnds, CopyFault& fault);

// Copies the file at `from` to `to`, which a failure names `toName`; false
// with a one-line reason that names the file and the cause.
bool CopyFileTo(const std::string& from, std::FILE* to, const std::string& toName, LineEnds lineEnds, std::string& why);

// Copies all of `from` (standard input, say, named `fromName`) into a new
// file at `path`; false with the reason.
bool SaveStream(std::FILE* from, const std::string& fromName, const std::string& path, LineEnds lineEnds,
                std::string& why);

}  // namespace corvalith::host
