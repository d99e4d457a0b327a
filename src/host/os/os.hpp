// Every call corvalith-host makes of the operating system, declared once
// with its contract; posix.cpp and win32.cpp define them, one chosen by the
// build. A failure is a std::error_code of the generic (errno) category, so
// that a message says the cause in the same words on both systems.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

namespace corvalith::host::os {

// An errno value as an error code.
inline std::error_code Errno(int value) { return {value, std::generic_category()}; }

// errno as an error code; EIO when a stream failed without setting it.
inline std::error_code LastError() { return Errno(errno != 0 ? errno : EIO); }

// --- The standard streams --------------------------------------------------

// Each of descriptors 0, 1 and 2 that was closed when the program started
// is opened on the null device, the wrong way round (standard input for
// writing, standard output and error for reading): no file the host opens
// later can take its number and be read or written as a standard stream,
// and a read of a closed standard input or a write to a closed standard
// output fails, as it would have, rather than reading or writing that file.
// Called first thing in main.
void FillClosedStandardStreams();

// --- Loading the plug-in ---------------------------------------------------

// The plug-in's file name as built for this system.
extern const char kLibraryFileName[];

// Null on failure, with the loader's own one-line reason in `why`: the
// dynamic loader gives a text (dlerror, FormatMessage), not an errno.
void* OpenLibrary(const std::string& path, std::string& why);
// Null when the library has no such symbol.
void* FindSymbol(void* library, const char* name);
void CloseLibrary(void* library);

// The directory of the running program, with its trailing separator.
std::string ExecutableDirectory();

// --- Paths and files -------------------------------------------------------

bool FileExists(const std::string& path);

// `path` made absolute against the current directory (a drive-letter path
// on Windows is one already): start-up changes the current directory, so
// every path must be fixed before it. Left as it is when that fails.
std::string AbsolutePath(const std::string& path);

// No error when `path` names an existing directory; otherwise why not
// (ENOENT, ENOTDIR, EACCES, ...).
std::error_code IsDirectory(const std::string& path);

// The configuration directory when none is given: on POSIX systems
// $XDG_CONFIG_HOME when it is absolute (a relative one is ignored, as the
// XDG rules say), else $HOME/.config (HOME from the user database when the
// environment has none), made when missing as the user's other tools keep
// theirs there; on Windows the current directory.
std::string DefaultConfigDir();

// True when both paths name one file: the same device and inode on POSIX,
// the same volume and file index on Windows, links of any kind included.
// A path that names no file is the same as none.
bool SameFile(const std::string& a, const std::string& b);

// True when `file` is open on a plain file on a disk, which can be emptied
// and written again from its start: not a pipe, a terminal or a device.
bool IsPlainFile(std::FILE* file);

// True when `path` names a plain file on a disk or nothing yet (opening it
// to write then makes a plain file): what IsPlainFile would say of it once
// opened, asked before it is emptied.
bool IsPlainOrAbsent(const std::string& path);

// Standard input and output carry bytes unchanged (Windows' C run-time
// would otherwise turn LF into CR LF and stop at Ctrl-Z).
void UseBinaryStdio();

// Copies what is left of the file `from` to `to` (a file or a pipe) inside
// the kernel, without passing the bytes through this process. `copied`
// false and no error: the system cannot do it for these two, and the
// caller copies itself.
std::error_code CopyInKernel(int from, int to, bool& copied);

// --- The run's temporary files ---------------------------------------------

// A directory of this run's own under the system's temporary directory,
// readable by this user alone, made absolute before anything can change the
// current directory. Its files are removed, and it with them, when the
// object goes, and also when the process ends through a signal that can be
// caught (SIGHUP, SIGINT, SIGPIPE, SIGTERM; on Windows Ctrl-C and the close
// of the console); a signal the process was started with ignored (nohup, a
// background job) stays ignored. One at a time.
class PrivateTempDir {
 public:
  PrivateTempDir() = default;
  ~PrivateTempDir();
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  // Makes it, with the signals held until the handler that removes it is
  // in place. On failure, base() names where it was to be.
  std::error_code Make();
  const std::string& base() const { return base_; }
  bool made() const { return !path_.empty(); }
  // The path of a file of that name in it, to be removed with it. At most
  // four names.
  std::string File(const char* name);

 private:
  std::string base_;
  std::string path_;
};

// --- Nameless files, and OUT replaced whole -------------------------------

// Where the run's scratch files go: $TMPDIR (against the current directory
// when relative) or /tmp; on Windows the system's temporary folder.
std::string TemporaryDirectory();

// A new file of this run's own, open for reading and writing, that the
// plug-in and the host reach by path(). On Linux it has no name in any
// directory (O_TMPFILE, or a name removed the moment the file is open) and
// path() is /proc/self/fd/N: no signal, SIGKILL included, can leave it
// behind, and it is gone when the process is. Where the system cannot do
// that (Windows, a file system without O_TMPFILE beside OUT) it has a name,
// removed when the object goes and, on Windows, on Ctrl-C and the console's
// close. Closed (and any name removed) when the object goes.
class NamelessFile {
 public:
  NamelessFile() = default;
  ~NamelessFile();
  NamelessFile(const NamelessFile&) = delete;
  NamelessFile& operator=(const NamelessFile&) = delete;

  // A scratch file in `dir`, readable by this user alone.
  std::error_code OpenNamelessFileIn(const std::string& dir);
  // A file that is to take the place of `target` (once every symbolic link
  // on it is followed, so that a link stays a link and a dangling one gets
  // its target made, as a shell's `>` does): in the same directory, with
  // the mode and owner of the file there. EACCES when that file may not be
  // written, ELOOP when the links go round. When the directory is there but
  // refuses the new file (read-only, say), `refusingDir` names it, as the
  // one thing to mend; otherwise it is left empty.
  std::error_code OpenToReplace(const std::string& target, std::string& refusingDir);

  const std::string& path() const { return path_; }

  // ENOSPC (or the file system's own refusal) when `bytes` more would not
  // fit in the file; the file is left as it was. Asked after a failed
  // translation, which the plug-in does not explain, to tell a full disk.
  std::error_code CheckRoomFor(uint64_t bytes);

  // Makes the file durable and puts it in the place of the target given to
  // OpenToReplace in one step (a rename), with the catchable signals held
  // meanwhile: whatever happens, the target holds its old content or all
  // of this file. A nameless file is first linked to a name of its own
  // beside the target; on POSIX systems a child process links and renames
  // it, so that a SIGKILL of this one between the two leaves no such name.
  // Afterwards this object no longer owns a name.
  std::error_code ReplaceTarget();

 private:
  int fd_ = -1;
  std::string path_;
  std::string name_;    // the name it has, when it has one
  std::string target_;  // what ReplaceTarget replaces
};

// Truncates `file` at its current position (after its buffer is flushed).
std::error_code TruncateHere(std::FILE* file);

// --- Other programs --------------------------------------------------------

// Runs `program` (looked up in PATH when it has no slash) with `arguments`,
// standard input read from the file `inputPath`, and waits for it. Sets
// `status` to its exit status, or to 128 + the signal when a signal ended
// it; an error when it could not be started or waited for.
std::error_code RunWithInput(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& inputPath, int& status);

}  // namespace corvalith::host::os
