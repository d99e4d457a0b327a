#include "platform/posix/paths.hpp"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "platform/platform.hpp"

namespace corvalith::platform {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The single entry of `directory` equal to `name` ignoring case, or `name`
// itself when there is none or more than one.
std::string MatchIgnoringCase(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return name;
  std::string match;
  int matches = 0;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      match = entry->d_name;
      ++matches;
    }
  }
  closedir(dir);
  return matches == 1 ? match : name;
}

}  // namespace

std::string ToNativePath(const std::string& path) {
  std::string result;
  result.reserve(path.size());
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (!component.empty() && component != "." && component != "..") {
      std::string candidate = result + component;
      if (!Exists(candidate)) component = MatchIgnoringCase(result, component);
    }
    result += component;
    if (end < path.size()) result += '/';
    start = end + 1;
  }
  return result;
}

}  // namespace corvalith::platform
