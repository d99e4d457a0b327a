// What every fuzz target needs: a platform that counts messages instead of
// showing them (a message box per input would stall the run), a scratch
// directory that lives as long as the process, and a way to stop loudly
// when a property does not hold.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace corvalith::fuzz {

class QuietPlatform final : public platform::Platform {
 public:
  QuietPlatform();  // becomes the current platform for good

  std::vector<std::string> messages;

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode,
                                       platform::OpenError* error) override;
  bool Replace(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  bool ChangeDirectory(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  std::string SystemDirectory() override;
  void ShowMessage(const char* text) override;
  platform::IconHandle LoadResourceIcon(int resourceId) override;
  // Plain heap blocks, so that AddressSanitizer sees where a text ends.
  char* AllocateText(size_t size) override;
  void ReleaseText(char* text, size_t size) override;
};

// A fresh directory under the system's temporary folder, removed when the
// process ends. Backslash-separated, as the plug-in's paths are.
const std::string& ScratchDirectory();

// The file's bytes (empty when missing; `exists` tells which), and writing
// bytes to a file, both through the native platform.
std::string ReadBytes(const std::string& path, bool* exists = nullptr);
void WriteBytes(const std::string& path, const std::string& bytes);
void RemoveFile(const std::string& path);

// Puts the current directory back when it goes out of scope.
class CurrentDirectoryGuard {
 public:
  CurrentDirectoryGuard();
  ~CurrentDirectoryGuard();

 private:
  std::string saved_;
};

// Aborts with `what` when `holds` is false, so that libFuzzer keeps the input.
void Check(bool holds, const char* what);

}  // namespace corvalith::fuzz
