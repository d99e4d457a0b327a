// The signature directory: the sub-directory of the host's configuration
// directory that holds the settings file and the signature files a list
// entry names by a relative path.
//
// It has two spellings. Start-up creates it as "Corvalith", the name users
// see, and the settings and the dialog find it so. A translation's lookup
// composes its paths with "\CORVALITH\" (below), as the plug-in always
// has. Windows finds a name whatever its letter case, and the
// POSIX platform does the same, so both reach this one directory, and the
// paths a translation opens stay what they always were.
#pragma once

namespace corvalith {

inline constexpr const char kSignatureDirName[] = "Corvalith";

// Between configDir and a list entry, on a translation's first attempt.
inline constexpr const char kSignatureDirPrefix[] = "\\CORVALITH\\";
// The signature file of a translation when the list is empty, under configDir.
inline constexpr const char kFallbackSignature[] = "\\CORVALITH\\BOGUS.TXT";

}  // namespace corvalith
