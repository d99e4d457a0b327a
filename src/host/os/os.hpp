// Every call corvalith-host makes of the operating system, declared once
// with its contract; posix.cpp and win32.cpp define them, one chosen by the
// build. A failure is a std::error_code of the generic (errno) category, so
// that a message says the cause in the same words on both systems.
#pragma once

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace corvalith::host::os {

// An errno value as an error code.
inline std::error_code Errno(int value) { return {value, std::generic_category()}; }

// errno as an error code; EIO when a stream failed without setting it.
inline std::error_code LastError() { return Errno(errno != 0 ? errno : EIO); }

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

// --- Sendmail: nameless files, and becoming PROGRAM -------------------------
// The sendmail command keeps each form of the mail in a file that has no
// name, so that nothing is left behind whatever ends the process, and then
// becomes PROGRAM, so that a signal, the exit status and the timing are
// PROGRAM's own. POSIX only: on Windows each call fails with ENOSYS.

// The system's temporary directory: $TMPDIR when it is set and not empty,
// else /tmp, made absolute against the current directory.
std::string TemporaryDirectory();

// A new empty file in TemporaryDirectory(), open to read and write, that no
// directory names (O_TMPFILE; where the file system has none, a file
// removed as soon as it is made, the signals held between). It goes when
// it is closed. Null with the cause.
std::FILE* OpenNamelessFile(std::error_code& cause);

// A path that opens `file` again (/proc/self/fd/N) for code that takes
// paths, such as the plug-in: each open is a file of its own offset, and
// opening it to write with O_TRUNC empties it.
std::string NamelessFilePath(std::FILE* file);

// The whole of a file, mapped into memory to be read; an empty file is an
// empty view. Unmapped when it goes; the file must not shrink meanwhile.
class MappedFile {
 public:
  std::error_code Map(std::FILE* file);
  std::string_view bytes() const { return {static_cast<const char*>(map_.get()), map_.get_deleter().size}; }

 private:
  struct Unmap {
    size_t size;  // value-initialized, 0, with no mapping
    void operator()(void* data) const;
  };
  std::unique_ptr<void, Unmap> map_;
};

// Cuts `file` to its first `size` bytes.
std::error_code TruncateFile(std::FILE* file, long size);

// The file that exec will run for `program`: a name without a slash looked
// up in PATH (/bin:/usr/bin when unset), as a shell does, an empty entry
// being the current directory; a relative entry, or a relative path, made
// absolute against the current directory, since start-up changes it.
// ENOENT when there is none, EACCES when the one found may not be run.
std::error_code FindProgram(const std::string& program, std::string& path);

// The current directory, held open so that PROGRAM can start in it; -1
// when it cannot be (PROGRAM then starts wherever the host is).
int OpenCurrentDirectory();

// Replaces this process with the program at `path`, called `program` (its
// argv[0], as the client named it) with `arguments`, in `directory` (from
// OpenCurrentDirectory) and with `input` as its standard input from the
// start. Returns only when that fails, with the cause.
std::error_code ExecWithInput(const std::string& path, const std::string& program,
                              const std::vector<std::string>& arguments, std::FILE* input, int directory);

}  // namespace corvalith::host::os
