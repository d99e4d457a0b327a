/*
 * Wraps the system's directory calls, turning their failures into false or an empty string.
 */
#include <windows.h>
#include <direct.h>

#include "platform/platform.hpp"

namespace corvalith::platform {

bool Platform::ChangeDirectory(const std::string& path) { return _chdir(path.c_str()) == 0; }

std::string Platform::CurrentDirectory() {
  // Without a buffer the call returns the size including the terminator; the second call returns
  // the length without it, unless the directory's path has grown in between, which the length >=
  // size test catches.
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  if (size == 0) return std::string();
  std::string path(size, '\0');
  DWORD length = GetCurrentDirectoryA(size, &path[0]);
  if (length == 0 || length >= size) return std::string();
  path.resize(length);
  return path;
}

bool Platform::IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Platform::MakeDirectory(const std::string& path) { return _mkdir(path.c_str()) == 0; }

std::string Platform::SystemDirectory() {
  char buffer[1024];
  UINT length = GetSystemDirectoryA(buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return std::string();
  return std::string(buffer, length);
}

}  // namespace corvalith::platform
