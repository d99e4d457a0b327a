/*
 * Answers the host's library and path questions through the dynamic loader and POSIX calls,
 * keeping no state of its own between calls.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "host/library_os.hpp"
#include "host/plugin_library.hpp"

namespace corvalith::host::os {

const char kLibraryFileName[] = "libcorvalith.so";

void* OpenLibrary(const std::string& path, std::string& why) {
  // RTLD_NOW makes an unresolved function fail here, with a reason, rather than at a later call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    why = error != nullptr ? error : "unknown error";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

std::string ExecutableDirectory() {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "./";
  // readlink writes no NUL, so the string is built from the length it gave.
  std::string path(self, static_cast<size_t>(length));
  // "/opt/bin/host" has its last slash at 8, so 9 characters stay: "/opt/bin/".
  return path.substr(0, path.rfind('/') + 1);
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void UseBinaryStdio() {}

}  // namespace corvalith::host::os

namespace corvalith::host {

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

}  // namespace corvalith::host
