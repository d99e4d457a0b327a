#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.hpp"
#include "platform/posix/paths.hpp"

namespace corvalith::platform {

bool Platform::ChangeDirectory(const std::string& path) {
  std::string native;
  return CallOnNativePath(path, native, [](const std::string& p) { return chdir(p.c_str()) == 0; });
}

std::string Platform::CurrentDirectory() {
  std::string path(4096, '\0');
  for (;;) {
    if (getcwd(&path[0], path.size()) != nullptr) return path.c_str();
    if (errno != ERANGE) return std::string();
    path.resize(path.size() * 2);
  }
}

bool Platform::IsDirectory(const std::string& path) {
  struct stat info;
  std::string native;
  return CallOnNativePath(path, native, [&](const std::string& p) { return stat(p.c_str(), &info) == 0; }) &&
         S_ISDIR(info.st_mode);
}

bool Platform::MakeDirectory(const std::string& path) { return mkdir(ToNativePath(path).c_str(), 0777) == 0; }

// There is no system directory here. Its stand-in is the user's own
// configuration directory, so that a host which passes no usable directory
// never makes the plug-in write outside the user's files.
std::string Platform::SystemDirectory() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return "/nonexistent";
  return std::string(home) + "/.config";
}

}  // namespace corvalith::platform
