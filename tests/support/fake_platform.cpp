#include "support/fake_platform.hpp"

#include <algorithm>

namespace corvalith::testing {

namespace {

class FaultyFile final : public platform::File {
 public:
  FaultyFile(std::unique_ptr<platform::File> real, FakePlatform& owner, bool writing)
      : real_(std::move(real)), owner_(owner), writing_(writing) {}

  int64_t Read(char* buffer, size_t size) override { return real_->Read(buffer, size); }

  bool Write(const char* data, size_t size) override {
    if (owner_.writeBudget < 0) return real_->Write(data, size);
    size_t fits = std::min(size, static_cast<size_t>(owner_.writeBudget));
    owner_.writeBudget -= static_cast<int64_t>(fits);
    return real_->Write(data, fits) && fits == size;
  }

  int64_t Seek(int64_t offset, bool fromEnd) override { return real_->Seek(offset, fromEnd); }

  bool Close() override { return real_->Close() && !(writing_ && owner_.failClose); }

 private:
  std::unique_ptr<platform::File> real_;
  FakePlatform& owner_;
  bool writing_;
};

}  // namespace

FakePlatform::FakePlatform() : native_(platform::NativePlatform()) { platform::SetPlatform(this); }

FakePlatform::~FakePlatform() { platform::SetPlatform(nullptr); }

std::unique_ptr<platform::File> FakePlatform::Open(const std::string& path, platform::OpenMode mode,
                                                   platform::OpenError* error) {
  opened.push_back(path);
  if (!refusedPath.empty() && path == refusedPath) {
    if (error != nullptr) *error = refusedError;
    return nullptr;
  }
  auto real = native_.Open(path, mode, error);
  if (real == nullptr) return nullptr;
  return std::make_unique<FaultyFile>(std::move(real), *this, mode == platform::OpenMode::kWriteTruncate);
}

bool FakePlatform::Replace(const std::string& from, const std::string& to) {
  if (failReplace) return false;
  replaced.push_back(to);
  return native_.Replace(from, to);
}

bool FakePlatform::Remove(const std::string& path) { return native_.Remove(path); }
bool FakePlatform::ChangeDirectory(const std::string& path) { return native_.ChangeDirectory(path); }
bool FakePlatform::MakeDirectory(const std::string& path) { return native_.MakeDirectory(path); }

std::string FakePlatform::SystemDirectory() {
  return systemDirectory.empty() ? native_.SystemDirectory() : systemDirectory;
}

void FakePlatform::ShowMessage(const char* text) { messages.emplace_back(text); }

platform::IconHandle FakePlatform::LoadResourceIcon(int resourceId) { return native_.LoadResourceIcon(resourceId); }

char* FakePlatform::AllocateText(size_t size) {
  if (allocationsLeft == 0) return nullptr;
  if (allocationsLeft > 0) --allocationsLeft;
  // Plain heap blocks, not the native platform's mappings, so that the
  // address sanitizer sees where a text ends.
  char* text = Platform::AllocateText(size);
  if (text != nullptr) ++textsHeld;
  return text;
}

void FakePlatform::ReleaseText(char* text, size_t size) {
  if (text != nullptr) --textsHeld;
  Platform::ReleaseText(text, size);
}

}  // namespace corvalith::testing
