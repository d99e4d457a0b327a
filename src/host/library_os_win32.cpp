/*
 * Does the same work through narrow-character Win32 calls and fixed buffers, falling back to a
 * relative directory or the path as given when a result does not fit.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "host/library_os.hpp"
#include "host/plugin_library.hpp"

namespace corvalith::host::os {

const char kLibraryFileName[] = "CORVALITH.DLL";

void* OpenLibrary(const std::string& path, std::string& why) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    char text[512] = "";
    // `text` starts empty, so a code without a message ends as the fallback below.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                   sizeof text, nullptr);
    why = text;
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) why.pop_back();
    if (why.empty()) why = "unknown error";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

std::string ExecutableDirectory() {
  char self[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  // A path too long for the buffer is cut and the buffer's size returned, so that value counts as
  // failure.
  if (length == 0 || length >= sizeof self) return ".\\";
  std::string path(self, length);
  return path.substr(0, path.find_last_of("\\/") + 1);
}

// A directory has attributes too, so it also counts as existing.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void UseBinaryStdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace corvalith::host::os

namespace corvalith::host {

std::string AbsolutePath(const std::string& path) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // When the buffer is too small, the call returns the size it needs instead of a length written.
  if (length == 0 || length >= sizeof full) return path;
  return std::string(full, length);
}

}  // namespace corvalith::host
