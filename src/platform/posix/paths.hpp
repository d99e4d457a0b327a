#pragma once

#include <cerrno>
#include <string>

namespace corvalith::platform {

// `path` with slashes for its backslashes and nothing else changed.
std::string WithSlashes(const std::string& path);

// Maps a Windows path onto this file system: backslashes become slashes, and
// a component that does not exist under its own name takes the one directory
// entry that matches it ignoring letter case, as Windows would find it.
// `missingAsWritten` says that a call has just found no such path as it is
// written, which spares the look that would tell so again.
std::string ToNativePath(const std::string& path, bool missingAsWritten = false);

// Runs `call`, a system call on a native path that creates nothing, true
// when it worked and false with errno set when not, on `path` as it is
// written and, only when that finds a name missing and this file system
// spells the path otherwise, once more on that spelling (which tells why
// that one fails, when it does: a name too long, say). A path that exists
// as written, as nearly every one does, is so found by the call itself,
// with no look of its own. `native` is left holding the path of the last
// call: where a call that creates a missing file is to make it. One that
// creates must never run on the path as written first, or it would make a
// second name beside one in another letter case.
template <typename Call>
bool CallOnNativePath(const std::string& path, std::string& native, Call call) {
  native = WithSlashes(path);
  if (call(native)) return true;
  if (errno != ENOENT) return false;
  std::string mapped = ToNativePath(path, true);
  if (mapped == native) {
    errno = ENOENT;
    return false;
  }
  native = std::move(mapped);
  return call(native);
}

}  // namespace corvalith::platform
