// The OS's side of loading a library, declared once; library_os_posix.cpp
// and library_os_win32.cpp define it.
#pragma once

#include <string>

namespace corvalith::host::os {

// Null on failure, with the system's reason in `why`.
void* OpenLibrary(const std::string& path, std::string& why);
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);

// The directory of the running program, with its trailing separator.
std::string ExecutableDirectory();
extern const char kLibraryFileName[];

bool FileExists(const std::string& path);

// Standard input and output carry bytes unchanged (Windows' C run-time
// would otherwise turn LF into CR LF and stop at Ctrl-Z).
void UseBinaryStdio();

}  // namespace corvalith::host::os
