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

// Copies what is left of `from` (all of it, unless a seek has moved it on)
// to `to` and flushes `to`; false with the fault when a read or a write
// failed.
bool CopyStream(std::FILE* from, std::FILE* to, LineEnds lineEnds, CopyFault& fault);

// Makes the CR LF line ends of `bytes` LF.
void MakeLf(std::string& bytes);

// CopyStream, with a one-line reason that names the side that failed,
// `fromName` or `toName`, and the cause.
bool CopyNamed(std::FILE* from, const std::string& fromName, std::FILE* to, const std::string& toName,
               LineEnds lineEnds, std::string& why);

// Copies the file at `from` to `to`, which a failure names `toName`; false
// with a one-line reason that names the file and the cause.
bool CopyFileTo(const std::string& from, std::FILE* to, const std::string& toName, LineEnds lineEnds, std::string& why);

// Makes the file at `path` end its lines with LF in place, CR LF pairs
// made LF (which only ever shortens it, so its reading stays ahead of its
// writing); false with a reason that names it `name`.
bool MakeLinesLfInPlace(const std::string& path, const std::string& name, std::string& why);

// Copies all of `from` (standard input, say, named `fromName`) into a new
// file at `path`, which a failure names `toName` (a nameless file's path
// says nothing to a user); false with the reason.
bool SaveStream(std::FILE* from, const std::string& fromName, const std::string& path, const std::string& toName,
                LineEnds lineEnds, std::string& why);

}  // namespace corvalith::host
