// The native platform with a test's hand on it: messages are recorded
// instead of shown, and file operations fail on demand.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace corvalith::testing {

class FakePlatform final : public platform::Platform {
 public:
  // Becomes the current platform for the lifetime of the object.
  FakePlatform();
  ~FakePlatform() override;

  std::vector<std::string> messages;

  // Bytes that all writes together may still put; a write beyond fails
  // after putting what fits. Negative: no limit.
  int64_t writeBudget = -1;
  bool failClose = false;    // Close() of files opened for writing fails
  bool failReplace = false;  // Replace() fails and changes nothing
  // Open() of exactly this path fails with this reason.
  std::string refusedPath;
  platform::OpenError refusedError = platform::OpenError::kOther;
  // Replaces the system directory when not empty.
  std::string systemDirectory;
  // Every path given to Open, in order.
  std::vector<std::string> opened;
  // Text buffers that may still be allocated before AllocateText fails;
  // negative: no limit.
  int allocationsLeft = -1;
  // Text buffers allocated and not yet released.
  int textsHeld = 0;
  // Paths given to Replace, in order.
  std::vector<std::string> replaced;

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode,
                                       platform::OpenError* error) override;
  bool Replace(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  bool ChangeDirectory(const std::string& path) override;
  bool MakeDirectory(const std::string& path) override;
  std::string SystemDirectory() override;
  void ShowMessage(const char* text) override;
  platform::IconHandle LoadResourceIcon(int resourceId) override;
  char* AllocateText(size_t size) override;
  void ReleaseText(char* text, size_t size) override;

 private:
  platform::Platform& native_;
};

}  // namespace corvalith::testing
