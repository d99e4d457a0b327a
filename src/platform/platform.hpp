// The few things the core asks of the operating system, each declared once
// here with its contract. Platform's methods are the native implementation:
// posix/ or win32/ defines them (CMake picks the directory). They are
// virtual so that a test can derive a fake that records messages and makes
// calls fail, and put it in front (SetPlatform).
//
// Paths are Windows paths, backslashes and all, as the plug-in composes them.
// The POSIX side maps them onto its file system and, like Windows, finds a
// name whatever its letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvalith::platform {

// An open file, read and written as raw bytes; text mode is the core's job.
class File {
 public:
  virtual ~File() = default;
  // Reads up to `size` bytes into `buffer`: the number read, 0 at the end of
  // the file, -1 on an error.
  virtual int64_t Read(char* buffer, size_t size) = 0;
  // Writes all `size` bytes, in as many pieces as the system takes at a
  // time; false when any of them could not be written.
  bool Write(const char* data, size_t size);
  // Writes some of the `size` bytes (size > 0): the number written, at
  // least one, or -1 on an error. A call the system interrupts before it
  // wrote anything is made again.
  virtual int64_t WriteSome(const char* data, size_t size) = 0;
  // Moves to `offset` bytes from the start (fromEnd false) or from the end
  // (fromEnd true); the new position, or -1 on an error.
  virtual int64_t Seek(int64_t offset, bool fromEnd) = 0;
  // Ends the file at the current position, dropping whatever lies beyond.
  virtual bool Truncate() = 0;
  // Makes what was written durable: on the disk, not only in the system's
  // cache, so that a power cut after it loses none of it.
  virtual bool Flush() = 0;
  // Flushes and closes; false when the data may not all have reached the
  // disk. Further calls do nothing and return the first result.
  virtual bool Close() = 0;
};

enum class OpenMode {
  kRead,           // read; a missing file in an existing directory is created empty
  kReadExisting,   // read; a missing file is not created
  kWriteTruncate,  // write; created when missing, emptied when present
  kWriteExisting,  // write over what is there from the start; not created, not emptied
};

enum class OpenError {
  kNone,
  kNotFound,  // no such file (or no such directory on the way to it)
  kNotAFile,  // it is there but no plain file (a directory, a FIFO, a device), refused for reading
  kOther,     // it is there, or may be, but cannot be opened: access, a bad name
};

// What a save may do with the file it is about to put new content in.
enum class SaveTarget {
  kMissing,      // there is no file yet
  kReplaceable,  // a new file may take its place and be what the old one was
  kInPlace,      // a new file in its place would not be the same file (a hard
                 // link): its content is to be written over where it stands
  kReadOnly,     // the user has made it read-only (or it is no plain file)
};

enum class ReplaceResult {
  kDone,
  kInUse,   // the file is held open by a program that forbids replacing it
  kFailed,  // anything else; nothing has changed
};

enum class LockAttempt {
  kTaken,        // this process holds the lock now
  kBusy,         // another process holds it
  kUnavailable,  // the system cannot lock this file at all
};

// A lock held by one process at a time, taken with TryTake; given up when
// destroyed, or by the system when the process ends, however it ends.
class Lock {
 public:
  virtual ~Lock() = default;
  // Takes the lock when no other process holds it; never waits.
  virtual LockAttempt TryTake() = 0;
};

// Whatever the OS hands back as an icon; the host only keeps it.
using IconHandle = void*;

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens `path`; null on failure, with the reason in `error` when given.
  virtual std::unique_ptr<File> Open(const std::string& path, OpenMode mode, OpenError* error = nullptr);
  // What a save may do with the file at `path`; see SaveTarget.
  virtual SaveTarget InspectSaveTarget(const std::string& path);
  // Creates a new empty file for writing with a name of its own, beside the
  // file that `path` names (beside its target when `path` is a symbolic
  // link), with the permissions and owner of the file `permissionsOf` (when
  // that is missing, those a new file gets); its path goes to `tempPath`.
  // Null when no such file can be made, also when it could not be given
  // that owner.
  virtual std::unique_ptr<File> CreateTemporary(const std::string& path, const std::string& permissionsOf,
                                                std::string& tempPath);
  // One look into the directory of `path`, for what saves of it and of the
  // files named `path` followed by one of `suffixes` (its journal, its
  // backup) may have left there. Deletes the files that CreateTemporary made
  // for any of them and that no Replace took away: what a killed process
  // left (only names of that making are touched). Tells, for each of
  // `suffixes` in order, whether `path` followed by it may be there: false
  // only when the look found it in no letter case, or found no such
  // directory. A name may come at any moment after the look; only a caller
  // that keeps every other save out (the settings lock) may go by it.
  virtual std::vector<bool> TidyBeside(const std::string& path, const std::vector<std::string>& suffixes);
  // Puts `from` in the place of `to` in one step and makes the change
  // durable: afterwards `to` is either the old file or the whole new one,
  // never a mix. A symbolic link at `to` stays; its target is replaced.
  virtual ReplaceResult Replace(const std::string& from, const std::string& to);
  // Deletes the file `path` and makes that durable (its directory is
  // flushed); false when nothing was deleted.
  virtual bool Remove(const std::string& path);

  // The lock named by the file `path` (created when missing), not yet
  // taken; null when the file cannot be had at all.
  virtual std::unique_ptr<Lock> OpenLock(const std::string& path);

  // Makes `path` the process's current directory; false when it cannot be
  // entered, and then the current directory stays what it was.
  virtual bool ChangeDirectory(const std::string& path);
  // The current directory's full path; empty when it cannot be told.
  virtual std::string CurrentDirectory();
  // Whether `path` names an existing directory (through symbolic links).
  virtual bool IsDirectory(const std::string& path);
  // Creates the directory `path` in an existing one; false when nothing was
  // made, also when it is there already.
  virtual bool MakeDirectory(const std::string& path);
  // The system directory, which start-up falls back on when it cannot enter
  // the host's directory.
  virtual std::string SystemDirectory();

  // The modal message box with the single button OK. `text` is Windows-1252.
  virtual void ShowMessage(const char* text);
  // A line for whoever looks after the program, never a box that waits:
  // standard error on POSIX, the debugger's output on Windows.
  virtual void Notice(const char* text);

  // The icon with this resource id from the plug-in's own module; null when
  // it cannot be loaded.
  virtual IconHandle LoadResourceIcon(int resourceId);

  // A buffer of `size` bytes for a whole file's text, filled at once by one
  // read, or for the output on its way to the file; null when the memory
  // cannot be had. Given back, with its size, through ReleaseText. The
  // native buffers start on a page boundary: the kernel copies to and from
  // such a buffer at about twice the speed of one that is not. (A message
  // can be large: on Linux a large buffer has all its pages in place when it
  // is handed over, huge ones while they come cheap, which spares the read a
  // page fault every 4 KiB.)
  virtual char* AllocateText(size_t size);
  virtual void ReleaseText(char* text, size_t size);

 protected:
  // Made only by NativePlatform, by a test's fake and by a host that keeps
  // the core's message boxes to itself.
  Platform() = default;
};

// The operating system's own implementation, the one instance made here.
Platform& NativePlatform();

// What the core uses: the native platform unless a test has set another.
Platform& CurrentPlatform();

// Makes `platform` current; null restores the native one.
void SetPlatform(Platform* platform);

}  // namespace corvalith::platform
