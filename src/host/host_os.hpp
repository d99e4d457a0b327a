// What the host's commands ask of the OS beyond loading a library,
// declared once; host_os_posix.cpp and host_os_win32.cpp define it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace corvalith::host::os {

// The text of the C library's last error (errno), for messages.
std::string LastError();

// True when `path` names an existing directory; otherwise false, with why.
bool IsDirectory(const std::string& path, std::string& why);

// The configuration directory when none is given: on Linux and other POSIX
// systems $XDG_CONFIG_HOME, or ~/.config, made when missing, as the user's
// other tools keep theirs there; on Windows the current directory.
std::string DefaultConfigDir();

// True when both paths name one file: the same device and inode on POSIX,
// the same volume and file index on Windows, links of any kind included.
// A path that names no file is the same as none.
bool SameFile(const std::string& a, const std::string& b);

// True when `file` is open on a plain file on a disk, which can be emptied
// and written again from its start: not a pipe, a terminal or a device.
bool IsPlainFile(std::FILE* file);

// Copies what is left of the file `from` to `to` (a file or a pipe) inside
// the kernel, without passing the bytes through this process. Gives 1 when
// done, 0 when the system cannot do it for these two (the caller copies
// itself), -1 on an error, with errno set.
int CopyInKernel(int from, int to);

// A directory of this run's own under the system's temporary directory,
// readable by this user alone, made absolute before anything can change the
// current directory. Its files are removed, and it with them, when the
// object goes, and also when the process ends through a signal that can be
// caught (SIGHUP, SIGINT, SIGPIPE, SIGTERM; on Windows Ctrl-C and the close
// of the console). One at a time.
class PrivateTempDir {
 public:
  PrivateTempDir() = default;
  ~PrivateTempDir();
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  // False with why when it cannot be made.
  bool Make(std::string& why);
  // The path of a file of that name in it, to be removed with it. At most
  // four names.
  std::string File(const char* name);

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// Runs `program` (looked up in PATH when it has no slash) with `arguments`,
// standard input read from the file `inputPath`, and waits for it. Gives
// its exit status (128 + the signal when a signal ended it), or -1 with why
// when it could not be started.
int RunWithInput(const std::string& program, const std::vector<std::string>& arguments, const std::string& inputPath,
                 std::string& why);

}  // namespace corvalith::host::os
