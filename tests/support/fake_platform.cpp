#include "support/fake_platform.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace corvalith::test_support {

namespace {

class FaultyFile final : public platform::File {
 public:
  FaultyFile(std::unique_ptr<platform::File> real, FakePlatform& owner, bool writing, bool inPlace,
             bool unreadable = false, bool faulty = false)
      : real_(std::move(real)),
        owner_(owner),
        writing_(writing),
        inPlace_(inPlace),
        faulty_(faulty),
        readable_(unreadable ? owner.readableBytes : -1) {
    if (inPlace) std::swap(ownBudget_, owner.inPlaceBudget);
  }

  int64_t Read(char* buffer, size_t size) override {
    if (owner_.readLimit > 0) size = std::min(size, owner_.readLimit);
    if (readable_ >= 0) {
      if (readable_ == 0) return -1;
      size = std::min(size, static_cast<size_t>(readable_));
    }
    int64_t got = real_->Read(buffer, size);
    if (readable_ > 0 && got > 0) readable_ -= got;
    return got;
  }

  int64_t WriteSome(const char* data, size_t size) override {
    int64_t& budget = inPlace_ ? ownBudget_ : owner_.writeBudget;
    if (budget < 0) return real_->WriteSome(data, size);
    if (budget == 0) return -1;
    int64_t put = real_->WriteSome(data, std::min(size, static_cast<size_t>(budget)));
    if (put > 0) budget -= put;
    return put;
  }

  int64_t Seek(int64_t offset, bool fromEnd) override {
    if (faulty_ && owner_.failSeekToStart && offset == 0 && !fromEnd) return -1;
    return real_->Seek(offset, fromEnd);
  }
  bool Truncate() override { return real_->Truncate(); }
  bool Flush() override { return real_->Flush() && !owner_.failFlush; }

  bool Close() override {
    return real_->Close() && !(writing_ && owner_.failClose) && !(faulty_ && owner_.failCloseOfPath);
  }

 private:
  std::unique_ptr<platform::File> real_;
  FakePlatform& owner_;
  bool writing_;
  bool inPlace_;
  bool faulty_;
  int64_t ownBudget_ = -1;
  int64_t readable_;  // bytes still delivered before reads fail; negative: no limit
};

}  // namespace

FakePlatform::FakePlatform()
    : native_(platform::NativePlatform()),
      previous_(&platform::CurrentPlatform() == &native_ ? nullptr : &platform::CurrentPlatform()) {
  platform::SetPlatform(this);
}

FakePlatform::~FakePlatform() { platform::SetPlatform(previous_); }

std::unique_ptr<platform::File> FakePlatform::Open(const std::string& path, platform::OpenMode mode,
                                                   platform::OpenError* error) {
  opened.push_back(path);
  if (!refusedPath.empty() && path == refusedPath) {
    if (error != nullptr) *error = refusedError;
    return nullptr;
  }
  auto real = native_.Open(path, mode, error);
  if (real == nullptr) return nullptr;
  bool inPlace = mode == platform::OpenMode::kWriteExisting;
  return std::make_unique<FaultyFile>(std::move(real), *this, inPlace || mode == platform::OpenMode::kWriteTruncate,
                                      inPlace, !unreadablePath.empty() && path == unreadablePath,
                                      !faultyPath.empty() && path == faultyPath);
}

platform::SaveTarget FakePlatform::InspectSaveTarget(const std::string& path) {
  return native_.InspectSaveTarget(path);
}

std::unique_ptr<platform::File> FakePlatform::CreateTemporary(const std::string& path, std::string& tempPath) {
  if (failTemporary) return nullptr;
  auto real = native_.CreateTemporary(path, tempPath);
  if (real == nullptr) return nullptr;
  return std::make_unique<FaultyFile>(std::move(real), *this, true, false);
}

platform::ReplaceResult FakePlatform::Replace(const std::string& from, const std::string& to) {
  if (failReplace) return platform::ReplaceResult::kFailed;
  if (!heldOpenPath.empty() && to == heldOpenPath) return platform::ReplaceResult::kInUse;
  replaced.push_back(to);
  if (beforeReplace) beforeReplace(from, to);
  return native_.Replace(from, to);
}

std::unique_ptr<platform::Lock> FakePlatform::LockExclusive(const std::string& path) {
  if (failLock) return nullptr;
  locked.push_back(path);
  return native_.LockExclusive(path);
}

bool FakePlatform::Remove(const std::string& path) { return !failRemove && native_.Remove(path); }
bool FakePlatform::ChangeDirectory(const std::string& path) { return native_.ChangeDirectory(path); }
bool FakePlatform::MakeDirectory(const std::string& path) { return native_.MakeDirectory(path); }

std::string FakePlatform::SystemDirectory() {
  return systemDirectory.empty() ? native_.SystemDirectory() : systemDirectory;
}

void FakePlatform::ShowMessage(const char* text) {
  messages.emplace_back(text);
  if (messagePauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(messagePauseMs));
}

platform::IconHandle FakePlatform::LoadResourceIcon(int resourceId) { return native_.LoadResourceIcon(resourceId); }

namespace {
constexpr char kGuard[] = "guard bytes past the end of a text";
}  // namespace

char* FakePlatform::AllocateText(size_t size) {
  if (allocationsLeft == 0) return nullptr;
  if (allocationsLeft > 0) --allocationsLeft;
  // Plain heap blocks, not the native platform's mappings, so that the
  // address sanitizer sees where a text's guard ends.
  char* text = static_cast<char*>(std::malloc(size + sizeof kGuard));
  if (text == nullptr) return nullptr;
  std::memcpy(text + size, kGuard, sizeof kGuard);
  ++textsHeld;
  largestText = std::max(largestText, size);
  return text;
}

void FakePlatform::ReleaseText(char* text, size_t size) {
  if (text == nullptr) return;
  --textsHeld;
  if (std::memcmp(text + size, kGuard, sizeof kGuard) != 0) {
    std::fprintf(stderr, "a text buffer of %zu bytes was written past its end\n", size);
    std::abort();
  }
  std::free(text);
}

}  // namespace corvalith::test_support
