// Every call corvalith-host makes of the operating system, declared once
// with its contract; posix.cpp and win32.cpp define them, one chosen by the
// build. A failure is a std::error_code of the generic (errno) category, so
// that a message says the cause in the same words on both systems.
#pragma once

#include <cerrno>
#include <cstdint>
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

  // Puts the file in the place of the target given to OpenToReplace in one
  // step, with the catchable signals held meanwhile: whatever happens, the
  // target holds its old content or all of this file. Over an existing
  // target the file and then its name are made durable first, so that a
  // power cut cannot leave an empty file where the old one was; a target
  // that did not exist is simply created, as `cat > OUT` would. A nameless
  // file that replaces something is first linked to a name of its own
  // beside the target; on POSIX systems a child process links and renames
  // it, so that a SIGKILL of this one between the two leaves no such name.
  // A nameless file for a target that is not there is linked to it
  // directly. Afterwards this object no longer owns a name.
  std::error_code ReplaceTarget();

 private:
  int fd_ = -1;
  std::string path_;
  std::string name_;    // the name it has, when it has one
  std::string target_;  // what ReplaceTarget replaces
};

// Truncates `file` at its current position (after its buffer is flushed).
std::error_code TruncateHere(std::FILE* file);

// --- Sendmail: reading the mail, and becoming PROGRAM -----------------------
// The sendmail command keeps each form of the mail in a NamelessFile and
// then becomes PROGRAM, so that a signal, the exit status and the timing
// are PROGRAM's own. POSIX only: on Windows each call fails with ENOSYS.

// A path that opens standard input's file again, from its start
// (/proc/self/fd/0), for code that takes paths, such as the plug-in.
std::string StandardInputPath();

// The whole of the file at `path`, mapped into memory to be read; an empty
// file is an empty view. Unmapped when it goes; the file must not shrink
// meanwhile.
class MappedFile {
 public:
  std::error_code Map(const std::string& path);
  std::string_view bytes() const { return {static_cast<const char*>(map_.get()), map_.get_deleter().size}; }

 private:
  struct Unmap {
    size_t size;  // value-initialized, 0, with no mapping
    void operator()(void* data) const;
  };
  std::unique_ptr<void, Unmap> map_;
};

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
// OpenCurrentDirectory) and with the file at `inputPath`, from its start,
// as its standard input. Returns only when that fails, with the cause.
std::error_code ExecWithInput(const std::string& path, const std::string& program,
                              const std::vector<std::string>& arguments, const std::string& inputPath, int directory);

}  // namespace corvalith::host::os
