#include "platform/os.hpp"

namespace corvalith::platform {

namespace {

class OsPlatform final : public Platform {
 public:
  std::unique_ptr<File> Open(const std::string& path, OpenMode mode, OpenError* error) override {
    return os::OpenFile(path, mode, error);
  }
  SaveTarget InspectSaveTarget(const std::string& path) override { return os::InspectSaveTarget(path); }
  std::unique_ptr<File> CreateTemporary(const std::string& path, std::string& tempPath) override {
    return os::CreateTemporary(path, tempPath);
  }
  ReplaceResult Replace(const std::string& from, const std::string& to) override { return os::MoveIntoPlace(from, to); }
  std::unique_ptr<Lock> LockExclusive(const std::string& path) override { return os::LockExclusive(path); }
  bool Remove(const std::string& path) override { return os::RemoveFile(path); }
  bool ChangeDirectory(const std::string& path) override { return os::ChangeDirectory(path); }
  bool MakeDirectory(const std::string& path) override { return os::MakeDirectory(path); }
  std::string SystemDirectory() override { return os::SystemDirectory(); }
  void ShowMessage(const char* text) override { os::ShowMessage(text); }
  IconHandle LoadResourceIcon(int resourceId) override { return os::LoadResourceIcon(resourceId); }
  char* AllocateText(size_t size) override { return os::AllocateText(size); }
  void ReleaseText(char* text, size_t size) override { os::ReleaseText(text, size); }
};

Platform* current = nullptr;

}  // namespace

Platform& NativePlatform() {
  static OsPlatform platform;
  return platform;
}

Platform& CurrentPlatform() { return current != nullptr ? *current : NativePlatform(); }

void SetPlatform(Platform* platform) { current = platform; }

}  // namespace corvalith::platform
