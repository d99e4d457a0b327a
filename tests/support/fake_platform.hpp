// The native platform with a test's hand on it: messages are recorded
// instead of shown, and file operations fail on demand.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace corvalith::test_support {

class FakePlatform final : public platform::Platform {
 public:
  // Becomes the current platform for the lifetime of the object; the one
  // current before it (another fake, say) is current again afterwards.
  FakePlatform();
  ~FakePlatform() override;

  std::vector<std::string> messages;
  // How long each message stays up, as a user takes to read it.
  int messagePauseMs = 0;

  // Bytes that all writes together may still put; a write beyond fails
  // after putting what fits. Negative: no limit.
  int64_t writeBudget = -1;
  // Bytes that the next file opened to be written over in place
  // (kWriteExisting) may put; a write beyond fails after putting what
  // fits. The files after it have no limit. Negative: no limit.
  int64_t inPlaceBudget = -1;
  bool failClose = false;    // Close() of files opened for writing fails
  bool failFlush = false;    // Flush() fails (after the data is written)
  bool failReplace = false;  // Replace() fails and changes nothing
  // Replace() onto exactly this path is refused, as when a program holds
  // the file open without delete sharing.
  std::string heldOpenPath;
  bool failTemporary = false;  // CreateTemporary() makes nothing
  bool failLock = false;       // LockExclusive() finds no lock file
  bool failRemove = false;     // Remove() removes nothing
  // Reads of the file opened by exactly this path fail (-1) once
  // `readableBytes` of it have been delivered.
  std::string unreadablePath;
  int64_t readableBytes = 0;
  // The file opened by exactly this path: Seek() back to its start fails
  // (`failSeekToStart`), or Close() does (`failCloseOfPath`), whether it
  // was opened to be read or written.
  std::string faultyPath;
  bool failSeekToStart = false;
  bool failCloseOfPath = false;
  // The most bytes one Read() of any file delivers, as a pipe or a network
  // share may hand out less than was asked; 0: no limit.
  size_t readLimit = 0;
  // Called with both paths just before Replace() hands them to the native
  // platform, so that a test can change the file system under it.
  std::function<void(const std::string& from, const std::string& to)> beforeReplace;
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
  // Text buffers allocated and not yet released. Each is followed by a few
  // guard bytes: a buffer written past its end ends the test when released.
  int textsHeld = 0;
  // The largest text buffer allocated so far, in bytes.
  size_t largestText = 0;
  // Paths given to Replace, in order.
  std::vector<std::string> replaced;
  // Locks taken, by path, in order.
  std::vector<std::string> locked;

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode,
                                       platform::OpenError* error) override;
  platform::SaveTarget InspectSaveTarget(const std::string& path) override;
  std::unique_ptr<platform::File> CreateTemporary(const std::string& path, std::string& tempPath) override;
  platform::ReplaceResult Replace(const std::string& from, const std::string& to) override;
  std::unique_ptr<platform::Lock> LockExclusive(const std::string& path) override;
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
  platform::Platform* previous_;
};

}  // namespace corvalith::test_support
