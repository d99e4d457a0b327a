// The one way the settings' files are read: whole, into memory, with the
// reason when that did not work. The settings file itself, its backup's
// source and the journal of a save all come through here.
#pragma once

#include <string>

namespace corvalith {

enum class ReadError {
  kNone,
  kNotFound,    // there is no such file
  kUnreadable,  // it is there, or may be, but did not open, or a read failed part way
};

struct WholeFile {
  ReadError error = ReadError::kNone;
  std::string bytes;  // every byte when error is kNone; else what was read before it
};

WholeFile ReadWholeFile(const std::string& path);

}  // namespace corvalith
