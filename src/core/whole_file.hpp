// The one way the settings' files are read: whole, into memory, with the
// reason when that did not work. The settings file itself, its backup's
// source and the journal of a save all come through here.
#pragma once

#include <string>

namespace corvalith {

namespace platform {
class File;
}  // namespace platform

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

// Appends to `bytes` what `file` holds from where it stands to its end;
// false when a read failed, with what came before it appended.
bool ReadRest(platform::File& file, std::string& bytes);

}  // namespace corvalith
