// The native platform with a test's hand on it: messages are recorded
// instead of shown, every operation is logged, and operations fail as a
// plan of faults says.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace corvalith::test_support {

// What the platform and its files do, each a step that can fail.
enum class Operation {
  kAny,  // in a fault: whichever operation comes
  kOpen,
  kRead,
  kWrite,
  kSeek,
  kTruncate,
  kFlush,
  kClose,
  kInspect,
  kCreateTemporary,
  kReplace,
  kRemove,
  kTidy,
  kLock,
  kChangeDirectory,
  kMakeDirectory,
  kAllocate,
};

const char* OperationName(Operation operation);

// One fault of a plan: the `nth` call of `operation` on `path` fails (and
// every later one when `persistent`). A failed call does what the system
// does when it refuses: nothing, and says so (Open null with kOther,
// Inspect kReadOnly, Replace kFailed, Read and Write -1, TidyBeside that
// it cannot tell what is there ...).
struct Fault {
  Operation operation = Operation::kAny;
  std::string path;  // the path it names, or the path its file was opened by; empty: any
  int nth = 1;       // counted from 1 over the calls that match
  bool persistent = false;
  // Reads and writes only, when not negative: the bytes of one file that
  // still go through, as on a full disk or a failing sector; the call that
  // would go past them delivers what fits, and the calls after it fail.
  // `nth` then counts the files read or written (the nth file, or with
  // `persistent` every file from the nth on, has this budget).
  int64_t budget = -1;

  int seen = 0;                 // calls that matched so far
  int fired = 0;                // calls it failed
  std::vector<int> files;       // with a budget: the files met, in order
  std::map<int, int64_t> left;  // with a budget: the bytes still let through, by file
};

// One logged call: what was done, to which path.
struct Call {
  Operation operation;
  std::string path;
  bool failed;
};

class FakePlatform final : public platform::Platform {
 public:
  // Becomes the current platform for the lifetime of the object; the one
  // current before it (another fake, say) is current again afterwards.
  FakePlatform();
  ~FakePlatform() override;

  // The plan: each call is checked against every fault in turn.
  std::vector<Fault> faults;
  // Shorthand for a plan of one fault.
  void Fail(Operation operation, const std::string& path = "", int nth = 1, bool persistent = false);
  void FailAfter(Operation operation, int64_t budget, const std::string& path = "", bool persistent = false);
  // Whether any fault of the plan fired, and the calls it failed, one a
  // line, as "Replace C:\dir\Corvalith.ini" (empty when none).
  bool Fired() const;
  std::string Failed() const;

  // Every failable call, in order, with its path.
  std::vector<Call> log;

  std::vector<std::string> messages;
  // How long each message stays up, as a user takes to read it.
  int messagePauseMs = 0;

  // Not faults but the world as it is: Replace() onto exactly this path is
  // refused as kInUse, as when a program holds the file open without delete
  // sharing; one Read() of any file delivers at most `readLimit` bytes (0:
  // no limit), as a pipe or a network share may.
  std::string heldOpenPath;
  size_t readLimit = 0;
  // Called with both paths just before Replace() hands them to the native
  // platform, so that a test can change the file system under it.
  std::function<void(const std::string& from, const std::string& to)> beforeReplace;
  // Replaces the system directory when not empty.
  std::string systemDirectory;
  // Every path given to Open, in order.
  std::vector<std::string> opened;
  // Text buffers allocated and not yet released. Each is followed by a few
  // guard bytes: a buffer written past its end ends the test when released.
  int textsHeld = 0;
  // The largest text buffer allocated so far, in bytes.
  size_t largestText = 0;
  // Paths given to Replace, in order.
  std::vector<std::string> replaced;
  // Locks taken, by path, in order.
  std::vector<std::string> locked;

  // Logs the call and tells whether the plan fails it.
  bool Fails(Operation operation, const std::string& path);
  // For a read or a write of `size` bytes of the `file`th file made: how
  // many may go through (size when no budget limits it), or -1 when the
  // call fails at once.
  int64_t Allowance(Operation operation, const std::string& path, int file, size_t size);

  std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode,
                                       platform::OpenError* error) override;
  platform::SaveTarget InspectSaveTarget(const std::string& path) override;
  std::unique_ptr<platform::File> CreateTemporary(const std::string& path, const std::string& permissionsOf,
                                                  std::string& tempPath) override;
  platform::ReplaceResult Replace(const std::string& from, const std::string& to) override;
  std::unique_ptr<platform::Lock> OpenLock(const std::string& path) override;
  bool Remove(const std::string& path) override;
  std::vector<bool> TidyBeside(const std::string& path, const std::vector<std::string>& suffixes) override;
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
  int filesMade_ = 0;
};

// Runs a scenario once for N = 1, 2, ... with its Nth platform operation
// failed (with `persistent`, every one from the Nth on, as a disk that has
// gone away), until a run in which there was no Nth operation; that last
// run has no fault. Each run: `arrange` (the native platform current), then
// `act` with a fresh fake current that fails as planned, then `check` with
// the native platform current again and the failed calls as Failed()
// names them ("" on the last run). The number of runs.
int SweepFaults(const std::function<void()>& arrange, const std::function<void(FakePlatform&)>& act,
                const std::function<void(const std::string& failed)>& check, bool persistent = false);

}  // namespace corvalith::test_support
