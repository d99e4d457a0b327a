/*
 * Reads a file to its end in chunks, with failures to open or read told in the result.
 */
#include "core/whole_file.hpp"

#include "platform/platform.hpp"

namespace corvalith {

WholeFile ReadWholeFile(const std::string& path) {
  WholeFile whole;
  platform::OpenError openError = platform::OpenError::kNone;
  auto file = platform::CurrentPlatform().Open(path, platform::OpenMode::kReadExisting, &openError);
  if (file == nullptr) {
    // Only a definite kNotFound means absence; any other open error may hide an existing file.
    whole.error = openError == platform::OpenError::kNotFound ? ReadError::kNotFound : ReadError::kUnreadable;
    return whole;
  }
  if (!ReadRest(*file, whole.bytes)) whole.error = ReadError::kUnreadable;
  return whole;
}

bool ReadRest(platform::File& file, std::string& bytes) {
  char chunk[64 * 1024];
  for (;;) {
    const int64_t got = file.Read(chunk, sizeof chunk);
    // A short read is not the end: 100 KiB may come as 65536, 34464, then 0.
    if (got == 0) return true;
    if (got < 0) return false;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace corvalith
