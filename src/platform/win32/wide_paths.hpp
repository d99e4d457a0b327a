// Paths as the wide-character file functions take them. The plug-in's paths
// are ANSI strings; the ANSI functions refuse any of MAX_PATH characters or
// more, while a settings file a few characters shorter still opens, and its
// temporary file, journal and lock have longer names. The wide functions
// take a path of any length in its long form, "\\?\C:\...".
#pragma once

#include <windows.h>

#include <string>

namespace corvalith::platform {

// `path` in UTF-16; in its long form (made absolute first) when it is too
// long for the system's plain form.
std::wstring WidePath(const std::string& path);

// `wide` in the ANSI code page; false when a character has no ANSI spelling.
bool ToAnsi(const std::wstring& wide, std::string& text);

// The file that `path` ends up naming once every symbolic link on the way
// is followed, as an ANSI path; `path` itself when it cannot be opened (a
// missing file) or the answer has no ANSI spelling.
std::string FinalPath(const std::string& path);

}  // namespace corvalith::platform
