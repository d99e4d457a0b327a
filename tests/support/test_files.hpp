// Temporary directories and whole-file bytes for the tests. Paths are
// written the plug-in's way, with backslashes; the platform maps them.
#pragma once

#include <string>
#include <vector>

namespace corvalith::test_support {

// A new empty directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // `path()` + "\" + `name`.
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// `path` as this system spells it (backslashes become slashes on POSIX).
std::string NativePath(const std::string& path);

// The file's bytes; `exists` tells a missing file from an empty one.
std::string ReadBytes(const std::string& path, bool* exists = nullptr);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
void MakeDirectory(const std::string& path);
// The names in a directory, sorted.
std::vector<std::string> FilesIn(const std::string& directory);

// The current directory, and a guard that puts it back: start-up changes it.
std::string CurrentDirectory();
class CurrentDirectoryGuard {
 public:
  CurrentDirectoryGuard();
  ~CurrentDirectoryGuard();

 private:
  std::string saved_;
};

// Joins lines with CR LF after each, as text-mode files hold them.
std::string CrLf(std::initializer_list<const char*> lines);

}  // namespace corvalith::test_support
