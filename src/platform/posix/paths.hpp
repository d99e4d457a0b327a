#pragma once

#include <string>

namespace corvalith::platform {

// Maps a Windows path onto this file system: backslashes become slashes, and
// a component that does not exist under its own name takes the one directory
// entry that matches it ignoring letter case, as Windows would find it.
std::string ToNativePath(const std::string& path);

}  // namespace corvalith::platform
