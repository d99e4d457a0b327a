#include "platform/posix/paths.hpp"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "platform/platform.hpp"

namespace corvalith::platform {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The single entry of `directory` equal to `name` ignoring case; none when
// there is none or more than one.
std::optional<std::string> MatchIgnoringCase(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::string match;
  int matches = 0;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      match = entry->d_name;
      ++matches;
    }
  }
  closedir(dir);
  if (matches != 1) return std::nullopt;
  return match;
}

// A path as this file system spells it, and whether it was found there.
struct Spelled {
  std::string path;
  bool found;
};

// `path`, with slashes only, as this file system spells it. A path that
// exists as it is written costs one lstat (none when the caller knows it
// is missing); otherwise its directory is mapped first, and then its last
// component is looked up in it. A path exists only when every directory on
// the way does, so this is the same as mapping the components one by one
// from the start, at a system call or two a path where that took one for
// each component; and below a directory that is not there in any spelling
// nothing is looked for (a full path put after the signature directory).
Spelled Resolve(const std::string& path, bool missing) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const bool named = !name.empty() && name != "." && name != "..";
  if (named && !missing && Exists(path)) return {path, true};
  Spelled directory{"", true};
  if (slash != std::string::npos) {
    directory = Resolve(path.substr(0, slash), false);
    directory.path += "/";
  }
  if (!named || !directory.found) return {directory.path + name, directory.found && !named};
  // When the directory is spelled as given, the name is known to be missing
  // under its own spelling.
  const std::string candidate = directory.path + name;
  if (candidate != path && Exists(candidate)) return {candidate, true};
  const std::optional<std::string> match = MatchIgnoringCase(directory.path, name);
  return {directory.path + match.value_or(name), match.has_value()};
}

}  // namespace

std::string WithSlashes(const std::string& path) {
  std::string slashes = path;
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  return slashes;
}

std::string ToNativePath(const std::string& path, bool missingAsWritten) {
  return Resolve(WithSlashes(path), missingAsWritten).path;
}

}  // namespace corvalith::platform
