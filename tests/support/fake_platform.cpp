/*
 * Stands in front of the native platform and decides, call by call, whether an operation goes
 * through. Platform methods and the files they hand out ask Fails, which logs the call and
 * advances the counters of the fault plan; reads and writes go through Allowance, which adds byte
 * budgets on top. A call that is let through is passed to the native platform. SweepFaults builds
 * on this by moving a single fault one operation further on each run.
 */
#include "support/fake_platform.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace corvalith::test_support {

namespace {

// Wraps a native file so that each operation first consults the plan of its FakePlatform. It holds
// that platform by reference, so a file must not be used after the fake is gone. The path is the
// one faults are matched against, and the id tells apart files opened by the same path.
class FaultyFile final : public platform::File {
 public:
  FaultyFile(std::unique_ptr<platform::File> real, FakePlatform& owner, std::string path, int id)
      : real_(std::move(real)), owner_(owner), path_(std::move(path)), id_(id) {}

  int64_t Read(char* buffer, size_t size) override {
    // The limit cuts the request before the budget sees it, so a budget is charged for the
    // shortened read.
    if (owner_.readLimit > 0) size = std::min(size, owner_.readLimit);
    const int64_t allowed = owner_.Allowance(Operation::kRead, path_, id_, size);
    if (allowed < 0) return -1;
    return real_->Read(buffer, static_cast<size_t>(allowed));
  }

  int64_t WriteSome(const char* data, size_t size) override {
    const int64_t allowed = owner_.Allowance(Operation::kWrite, path_, id_, size);
    if (allowed < 0) return -1;
    // Allowance may return less than size, so the caller sees a short write and has to come back
    // for the rest.
    return real_->WriteSome(data, static_cast<size_t>(allowed));
  }

  int64_t Seek(int64_t offset, bool fromEnd) override {
    return owner_.Fails(Operation::kSeek, path_) ? -1 : real_->Seek(offset, fromEnd);
  }
  bool Truncate() override { return !owner_.Fails(Operation::kTruncate, path_) && real_->Truncate(); }
  bool Flush() override { return !owner_.Fails(Operation::kFlush, path_) && real_->Flush(); }

  // A close that fails still lets the file go, as the system's does.
  bool Close() override {
    // Only the first close counts as an operation; a repeated one is neither logged nor failed by
    // the plan.
    if (closed_) return real_->Close();
    closed_ = true;
    const bool failed = owner_.Fails(Operation::kClose, path_);
    // The real close comes first in the condition, so that a planned failure cannot skip it.
    return real_->Close() && !failed;
  }

 private:
  std::unique_ptr<platform::File> real_;
  FakePlatform& owner_;
  std::string path_;
  int id_;
  bool closed_ = false;
};

// Paths are compared as plain text, so a fault must spell its path just as the caller does.
bool Matches(const Fault& fault, Operation operation, const std::string& path) {
  return (fault.operation == Operation::kAny || fault.operation == operation) &&
         (fault.path.empty() || fault.path == path);
}

}  // namespace

const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::kAny:
      return "Any";
    case Operation::kOpen:
      return "Open";
    case Operation::kRead:
      return "Read";
    case Operation::kWrite:
      return "Write";
    case Operation::kSeek:
      return "Seek";
    case Operation::kTruncate:
      return "Truncate";
    case Operation::kFlush:
      return "Flush";
    case Operation::kClose:
      return "Close";
    case Operation::kInspect:
      return "Inspect";
    case Operation::kCreateTemporary:
      return "CreateTemporary";
    case Operation::kReplace:
      return "Replace";
    case Operation::kRemove:
      return "Remove";
    case Operation::kTidy:
      return "TidyBeside";
    case Operation::kLock:
      return "Lock";
    case Operation::kChangeDirectory:
      return "ChangeDirectory";
    case Operation::kMakeDirectory:
      return "MakeDirectory";
    case Operation::kAllocate:
      return "Allocate";
  }
  return "?";
}

// The current platform is read before SetPlatform replaces it. Null stands for the native one in
// previous_, and native_ has to be declared first because previous_ is initialized from it.
FakePlatform::FakePlatform()
    : native_(platform::NativePlatform()),
      previous_(&platform::CurrentPlatform() == &native_ ? nullptr : &platform::CurrentPlatform()) {
  platform::SetPlatform(this);
}

FakePlatform::~FakePlatform() { platform::SetPlatform(previous_); }

void FakePlatform::Fail(Operation operation, const std::string& path, int nth, bool persistent) {
  Fault fault;
  fault.operation = operation;
  fault.path = path;
  fault.nth = nth;
  fault.persistent = persistent;
  faults.push_back(fault);
}

// Fail appends the fault with nth 1, so the budget set on the last entry applies to the first file
// met, or to each file when persistent.
void FakePlatform::FailAfter(Operation operation, int64_t budget, const std::string& path, bool persistent) {
  Fail(operation, path, 1, persistent);
  faults.back().budget = budget;
}

bool FakePlatform::Fired() const {
  return std::any_of(faults.begin(), faults.end(), [](const Fault& f) { return f.fired > 0; });
}

std::string FakePlatform::Failed() const {
  std::string failed;
  for (const Call& call : log) {
    if (call.failed) failed += std::string(OperationName(call.operation)) + " " + call.path + "\n";
  }
  return failed;
}

// The loop does not stop at the first fault that fires: each matching fault must count the call,
// or its nth would drift. With nth 3, calls 1 and 2 pass and call 3 fails; call 4 fails too only
// when persistent.
bool FakePlatform::Fails(Operation operation, const std::string& path) {
  bool failed = false;
  for (Fault& fault : faults) {
    // A budget is used up by bytes, not by calls (Allowance).
    if (fault.budget >= 0 || !Matches(fault, operation, path)) continue;
    ++fault.seen;
    if (fault.seen == fault.nth || (fault.persistent && fault.seen > fault.nth)) {
      ++fault.fired;
      failed = true;
    }
  }
  log.push_back({operation, path, failed});
  return failed;
}

// With a budget of 10 and writes of 6 bytes, the first passes whole and leaves 4, the second is
// cut to 4, and the third returns -1. A budget on kAny is shared by the reads and writes of a
// file.
int64_t FakePlatform::Allowance(Operation operation, const std::string& path, int file, size_t size) {
  if (Fails(operation, path)) return -1;
  int64_t allowed = static_cast<int64_t>(size);
  std::vector<int64_t*> budgets;
  for (Fault& fault : faults) {
    if (fault.budget < 0 || !Matches(fault, operation, path)) continue;
    auto known = std::find(fault.files.begin(), fault.files.end(), file);
    if (known == fault.files.end()) known = fault.files.insert(fault.files.end(), file);
    // The place of this file among those the fault has met, from 1: if ids 7 and 3 come in that
    // order, 7 is the first file and 3 the second.
    const int ordinal = static_cast<int>(known - fault.files.begin()) + 1;
    if (ordinal != fault.nth && !(fault.persistent && ordinal > fault.nth)) continue;
    // emplace leaves an existing entry alone, so a file gets the full budget only at its first
    // call and keeps its remainder after that.
    int64_t& left = fault.left.emplace(file, fault.budget).first->second;
    if (left == 0 && size > 0) {
      ++fault.fired;
      // Fails logged this call as passed a moment ago, so its entry is the last one and is
      // corrected here. A call of zero bytes passes even on a spent budget.
      log.back().failed = true;
      return -1;
    }
    allowed = std::min(allowed, left);
    budgets.push_back(&left);
  }
  // Charged only once the smallest limit is known: with 10 and 4 left and 6 bytes asked, 4 go
  // through and both budgets lose 4.
  for (int64_t* left : budgets) *left -= allowed;
  return allowed;
}

std::unique_ptr<platform::File> FakePlatform::Open(const std::string& path, platform::OpenMode mode,
                                                   platform::OpenError* error) {
  // Noted before the plan is asked, so refused opens are listed too, unlike in replaced and
  // locked.
  opened.push_back(path);
  if (Fails(Operation::kOpen, path)) {
    if (error != nullptr) *error = platform::OpenError::kOther;
    return nullptr;
  }
  auto real = native_.Open(path, mode, error);
  if (real == nullptr) return nullptr;
  return std::make_unique<FaultyFile>(std::move(real), *this, path, ++filesMade_);
}

platform::SaveTarget FakePlatform::InspectSaveTarget(const std::string& path) {
  if (Fails(Operation::kInspect, path)) return platform::SaveTarget::kReadOnly;
  return native_.InspectSaveTarget(path);
}

std::unique_ptr<platform::File> FakePlatform::CreateTemporary(const std::string& path, const std::string& permissionsOf,
                                                              std::string& tempPath) {
  if (Fails(Operation::kCreateTemporary, path)) return nullptr;
  auto real = native_.CreateTemporary(path, permissionsOf, tempPath);
  if (real == nullptr) return nullptr;
  // The creation was matched by the target path, but the file carries the temporary name, so
  // faults on its writes, flush or close must name that or leave the path empty.
  return std::make_unique<FaultyFile>(std::move(real), *this, tempPath, ++filesMade_);
}

platform::ReplaceResult FakePlatform::Replace(const std::string& from, const std::string& to) {
  if (Fails(Operation::kReplace, to)) return platform::ReplaceResult::kFailed;
  // This refusal is in the log as a call that did not fail, and neither replaced nor beforeReplace
  // sees it.
  if (!heldOpenPath.empty() && to == heldOpenPath) return platform::ReplaceResult::kInUse;
  replaced.push_back(to);
  if (beforeReplace) beforeReplace(from, to);
  return native_.Replace(from, to);
}

std::unique_ptr<platform::Lock> FakePlatform::OpenLock(const std::string& path) {
  if (Fails(Operation::kLock, path)) return nullptr;
  locked.push_back(path);
  return native_.OpenLock(path);
}

bool FakePlatform::Remove(const std::string& path) { return !Fails(Operation::kRemove, path) && native_.Remove(path); }

std::vector<bool> FakePlatform::TidyBeside(const std::string& path, const std::vector<std::string>& suffixes) {
  // A directory that cannot be listed: nothing removed, and anything may be there.
  if (Fails(Operation::kTidy, path)) return std::vector<bool>(suffixes.size(), true);
  return native_.TidyBeside(path, suffixes);
}

bool FakePlatform::ChangeDirectory(const std::string& path) {
  return !Fails(Operation::kChangeDirectory, path) && native_.ChangeDirectory(path);
}

bool FakePlatform::MakeDirectory(const std::string& path) {
  return !Fails(Operation::kMakeDirectory, path) && native_.MakeDirectory(path);
}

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
  // There is no path here, so only a fault with an empty path can match.
  if (Fails(Operation::kAllocate, "")) return nullptr;
  // Plain heap blocks, not the native platform's mappings, so that the
  // address sanitizer sees where a text's guard ends.
  char* text = static_cast<char*>(std::malloc(size + sizeof kGuard));
  if (text == nullptr) return nullptr;
  // The guard starts right after the usable bytes: for a size of 10 the text has offsets 0 to 9
  // and the guard begins at 10.
  std::memcpy(text + size, kGuard, sizeof kGuard);
  ++textsHeld;
  largestText = std::max(largestText, size);
  return text;
}

// The size must be the one given to AllocateText, since the guard is looked for at that offset.
void FakePlatform::ReleaseText(char* text, size_t size) {
  if (text == nullptr) return;
  --textsHeld;
  if (std::memcmp(text + size, kGuard, sizeof kGuard) != 0) {
    std::fprintf(stderr, "a text buffer of %zu bytes was written past its end\n", size);
    std::abort();
  }
  std::free(text);
}

// If act performs 5 operations in every run, runs 1 to 5 each fail one, run 6 fires nothing, and 6
// is returned. The scenario must reach an end with faults in place, and arrange has to rebuild
// whatever the previous run changed.
int SweepFaults(const std::function<void()>& arrange, const std::function<void(FakePlatform&)>& act,
                const std::function<void(const std::string& failed)>& check, bool persistent) {
  for (int n = 1;; ++n) {
    arrange();
    std::string failed;
    bool fired = false;
    {
      // The block ends the fake's life before check runs, which is why its results are copied out
      // first.
      FakePlatform fake;
      fake.Fail(Operation::kAny, "", n, persistent);
      act(fake);
      fired = fake.Fired();
      failed = fake.Failed();
    }
    check(failed);
    if (!fired) return n;
  }
}

}  // namespace corvalith::test_support
