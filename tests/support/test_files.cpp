/*
 * Gives tests their scratch directories and whole-file reads and writes. File contents go through
 * the native platform, not the current one, so a fake in place neither logs nor fails them.
 * Directory work uses std::filesystem, which needs paths passed through NativePath first.
 */
#include "support/test_files.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "platform/platform.hpp"

namespace fs = std::filesystem;

namespace corvalith::test_support {

std::string NativePath(const std::string& path) {
#if defined(_WIN32)
  return path;
#else
  std::string native = path;
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
#endif
}

TempDir::TempDir() {
  // Shared by all threads of the process, so two directories made at the same clock reading still
  // get different names.
  static std::atomic<unsigned> serial{0};
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path candidate = base / ("corvalith-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
    std::error_code error;
    // True only when the directory was newly made, so a name already taken leads to the next
    // serial and is not shared.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code error;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(NativePath(path_), error);
}

std::string ReadBytes(const std::string& path, bool* exists) {
  auto file = platform::NativePlatform().Open(path, platform::OpenMode::kReadExisting);
  if (exists != nullptr) *exists = file != nullptr;
  std::string bytes;
  if (file == nullptr) return bytes;
  char chunk[65536];
  for (int64_t got; (got = file->Read(chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(got));
  return bytes;
}

bool FileExists(const std::string& path) { return fs::is_regular_file(NativePath(path)); }

bool DirectoryExists(const std::string& path) { return fs::is_directory(NativePath(path)); }

void WriteBytes(const std::string& path, const std::string& bytes) {
  auto file = platform::NativePlatform().Open(path, platform::OpenMode::kWriteTruncate);
  // Thrown, not asserted: GoogleTest reports it as the test's failure, and a
  // fuzz target stops on it.
  if (file == nullptr || !file->Write(bytes.data(), bytes.size()) || !file->Close()) {
    throw std::runtime_error("cannot write " + path);
  }
}

// Makes missing parents as well, and an existing directory is no error.
void MakeDirectory(const std::string& path) { fs::create_directories(NativePath(path)); }

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(NativePath(directory)))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so sorting lets tests compare whole lists. Names of
  // subdirectories are included.
  std::sort(names.begin(), names.end());
  return names;
}

std::string CurrentDirectory() { return fs::current_path().string(); }

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(CurrentDirectory()) {}
CurrentDirectoryGuard::~CurrentDirectoryGuard() {
  std::error_code error;
  fs::current_path(saved_, error);
}

std::string CrLf(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

}  // namespace corvalith::test_support
