#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace corvalith::fuzz {

namespace {
platform::Platform& Native() { return platform::NativePlatform(); }
}  // namespace

QuietPlatform::QuietPlatform() { platform::SetPlatform(this); }

std::unique_ptr<platform::File> QuietPlatform::Open(const std::string& path, platform::OpenMode mode,
                                                    platform::OpenError* error) {
  return Native().Open(path, mode, error);
}
bool QuietPlatform::Replace(const std::string& from, const std::string& to) { return Native().Replace(from, to); }
bool QuietPlatform::Remove(const std::string& path) { return Native().Remove(path); }
bool QuietPlatform::ChangeDirectory(const std::string& path) { return Native().ChangeDirectory(path); }
bool QuietPlatform::MakeDirectory(const std::string& path) { return Native().MakeDirectory(path); }
std::string QuietPlatform::SystemDirectory() { return ScratchDirectory() + "\\system"; }
void QuietPlatform::ShowMessage(const char* text) { messages.emplace_back(text); }
platform::IconHandle QuietPlatform::LoadResourceIcon(int resourceId) { return Native().LoadResourceIcon(resourceId); }
char* QuietPlatform::AllocateText(size_t size) { return static_cast<char*>(std::malloc(size)); }
void QuietPlatform::ReleaseText(char* text, size_t) { std::free(text); }

namespace {

std::string MakeScratch() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("corvalith-fuzz-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  static const std::string native = dir.string();
  std::atexit([] { std::filesystem::remove_all(native); });
  std::string path = native;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace

const std::string& ScratchDirectory() {
  static const std::string path = MakeScratch();
  return path;
}

std::string ReadBytes(const std::string& path, bool* exists) {
  auto file = Native().Open(path, platform::OpenMode::kReadExisting);
  if (exists != nullptr) *exists = file != nullptr;
  std::string bytes;
  if (file == nullptr) return bytes;
  char chunk[65536];
  for (int64_t got; (got = file->Read(chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(got));
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  auto file = Native().Open(path, platform::OpenMode::kWriteTruncate);
  Check(file != nullptr && file->Write(bytes.data(), bytes.size()) && file->Close(), "cannot write a scratch file");
}

void RemoveFile(const std::string& path) { Native().Remove(path); }

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(std::filesystem::current_path().string()) {}
CurrentDirectoryGuard::~CurrentDirectoryGuard() { Check(chdir(saved_.c_str()) == 0, "cannot go back"); }

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", what);
  std::abort();
}

}  // namespace corvalith::fuzz
