/*
 * Gives the fuzz targets one fake platform and one scratch directory per process, both made on
 * first use, and a check that aborts.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace corvalith::fuzz {

test_support::FakePlatform& QuietPlatform() {
  static test_support::FakePlatform platform;
  platform.systemDirectory = ScratchDirectory() + "\\system";
  // What it records grows with every input: each one starts afresh.
  platform.messages.clear();
  platform.opened.clear();
  platform.replaced.clear();
  return platform;
}

namespace {

std::string MakeScratch() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("corvalith-fuzz-" + std::to_string(getpid()));
  // Process ids recur, so a directory left under the same name is cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Static so that the captureless exit handler can reach it; built before the handler is
  // registered, it is destroyed only after that has run.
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

void RemoveFile(const std::string& path) { platform::NativePlatform().Remove(path); }

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", what);
  // abort runs no atexit handlers, so the scratch directory stays behind.
  std::abort();
}

}  // namespace corvalith::fuzz
