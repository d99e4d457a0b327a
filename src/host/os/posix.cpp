#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/os/os.hpp"

namespace corvalith::host::os {

void FillClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number, which is `fd`: those below it are open.
    const int filler = open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (filler > fd) {
      dup2(filler, fd);
      close(filler);
    }
  }
}

const char kLibraryFileName[] = "libcorvalith.so";

void* OpenLibrary(const std::string& path, std::string& why) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    why = error != nullptr ? error : "unknown error";
  }
  return library;
}

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

std::string ExecutableDirectory() {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "./";
  std::string path(self, static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return path;
  return std::string(cwd) + "/" + path;
}

std::error_code IsDirectory(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return LastError();
  if (!S_ISDIR(st.st_mode)) return Errno(ENOTDIR);
  return {};
}

std::string DefaultConfigDir() {
  std::string dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    dir = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      const passwd* user = getpwuid(getuid());
      home = user != nullptr ? user->pw_dir : nullptr;
    }
    // Nowhere to be had: the check of the directory says so.
    if (home == nullptr || home[0] != '/') return "/nonexistent";
    dir = std::string(home) + "/.config";
  }
  // Made when missing, as other tools do; if that fails, the check of the
  // directory says why.
  mkdir(dir.c_str(), 0700);
  return dir;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool IsPlainFile(std::FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsPlainOrAbsent(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

void UseBinaryStdio() {}

std::error_code CopyInKernel(int from, int to, bool& copied) {
  copied = false;
  bool moved = false;
  for (;;) {
    ssize_t sent = sendfile(to, from, nullptr, 1 << 30);
    if (sent > 0) {
      moved = true;
      continue;
    }
    if (sent == 0) {
      copied = true;
      return {};
    }
    if (errno == EINTR) continue;
    // Nothing sent yet: these two are not for sendfile, the caller copies.
    // EBADF too: one side is open the wrong way (a closed standard stream
    // filled at start-up), and the caller's own read or write names which.
    if (!moved && (errno == EINVAL || errno == ENOSYS || errno == EBADF)) return {};
    return LastError();
  }
}

// --- Nameless files, and OUT replaced whole -------------------------------

namespace {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The file that `path` names once each symbolic link it ends in is
// followed, one link at a time, a relative one against the directory that
// holds it: the new file goes there, so that a link stays a link, and a
// dangling one gets its target made. ELOOP past as many links as the
// kernel itself follows.
std::error_code FollowLinks(std::string& path) {
  constexpr int kMaxLinks = 40;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
    char target[PATH_MAX];
    const ssize_t size = readlink(path.c_str(), target, sizeof target - 1);
    if (size < 0) return LastError();
    target[size] = '\0';
    path = target[0] == '/' ? std::string(target) : DirectoryOf(path) + "/" + target;
  }
  return Errno(ELOOP);
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A name in `dir` that nothing has yet, made with O_EXCL: for a file system
// without O_TMPFILE, and for the moment a nameless file gets its name.
std::string FreshName(const std::string& dir, const std::string& stem, int attempt) {
  static unsigned made = 0;
  return dir + "/." + stem + ".corvalith-" + std::to_string(getpid()) + "-" + std::to_string(made++) + "-" +
         std::to_string(attempt);
}

// O_TMPFILE in `dir`, reached through /proc; -1 with errno set when the
// system cannot (EOPNOTSUPP, EISDIR on old kernels, no /proc).
int OpenTmpFile(const std::string& dir, mode_t mode) {
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0 && access(ProcPath(fd).c_str(), F_OK) != 0) {
    close(fd);
    errno = EOPNOTSUPP;
    return -1;
  }
  return fd;
}

bool NoTmpFile(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A named file in `dir`, made anew; -1 with errno set.
int OpenNamed(const std::string& dir, const std::string& stem, mode_t mode, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = FreshName(dir, stem, attempt);
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Every signal that can be held, held until the returned set is restored.
sigset_t HoldSignals() {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  return before;
}

}  // namespace

std::string TemporaryDirectory() {
  const char* tmpdir = std::getenv("TMPDIR");
  return AbsolutePath(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp");
}

NamelessFile::~NamelessFile() {
  if (fd_ >= 0) close(fd_);
  if (!name_.empty()) unlink(name_.c_str());
}

std::error_code NamelessFile::OpenNamelessFileIn(const std::string& dir) {
  fd_ = OpenTmpFile(dir, 0600);
  if (fd_ < 0 && NoTmpFile(errno)) {
    std::string name;
    fd_ = OpenNamed(dir, "scratch", 0600, name);
    if (fd_ < 0) return LastError();
    // Without /proc the plug-in needs the name; with it, the name goes now.
    if (access(ProcPath(fd_).c_str(), F_OK) == 0) {
      unlink(name.c_str());
    } else {
      name_ = name;
    }
  }
  if (fd_ < 0) return LastError();
  path_ = name_.empty() ? ProcPath(fd_) : name_;
  return {};
}

std::error_code NamelessFile::OpenToReplace(const std::string& target, std::string& refusingDir) {
  refusingDir.clear();
  target_ = AbsolutePath(target);
  if (std::error_code error = FollowLinks(target_)) return error;
  const std::string dir = DirectoryOf(target_);
  struct stat old;
  const bool exists = stat(target_.c_str(), &old) == 0;
  // A file its owner made read-only stays so, even for root.
  if (exists && ((old.st_mode & 0222) == 0 || access(target_.c_str(), W_OK) != 0)) return Errno(EACCES);
  const mode_t mode = exists ? 0600 : 0666;  // a new OUT gets what the umask allows
  fd_ = OpenTmpFile(dir, mode);
  if (fd_ < 0 && NoTmpFile(errno)) fd_ = OpenNamed(dir, BaseNameOf(target_), mode, name_);
  if (fd_ < 0) {
    const std::error_code error = LastError();
    // A missing directory is OUT's path gone wrong; one that is there and
    // refuses is the directory's own doing.
    if (!IsDirectory(dir)) refusingDir = dir;
    return error;
  }
  path_ = name_.empty() ? ProcPath(fd_) : name_;
  if (!exists) return {};
  // The owner first: a change of owner may clear the mode's set-id bits.
  // Only root may give a file away; anyone may keep what is theirs.
  struct stat mine;
  const bool owned = fchown(fd_, old.st_uid, old.st_gid) == 0 ||
                     (fstat(fd_, &mine) == 0 && mine.st_uid == old.st_uid && mine.st_gid == old.st_gid);
  if (!owned || fchmod(fd_, old.st_mode & 07777) != 0) {
    const std::error_code error = LastError();
    // Nothing of this attempt stays: the caller may write OUT another way.
    close(fd_);
    fd_ = -1;
    if (!name_.empty()) unlink(name_.c_str());
    name_.clear();
    path_.clear();
    return error;
  }
  return {};
}

std::error_code NamelessFile::CheckRoomFor(uint64_t bytes) {
  struct stat info;
  if (fstat(fd_, &info) != 0) return LastError();
  int error = posix_fallocate(fd_, info.st_size, static_cast<off_t>(bytes));
  if (ftruncate(fd_, info.st_size) != 0 && error == 0) return LastError();
  // A file system that cannot reserve space says nothing about its room.
  return error == 0 || error == EOPNOTSUPP || error == EINVAL ? std::error_code() : Errno(error);
}

namespace {

// Gives the nameless file `fd` a fresh name in `dir` and renames that onto
// `target`: the errno of what failed, 0 when done. The fresh name is gone
// again on every way out that the process lives through.
int LinkAndRename(int fd, const std::string& dir, const std::string& target) {
  std::string name;
  for (int attempt = 0; name.empty(); ++attempt) {
    if (attempt == 100) return EEXIST;
    const std::string fresh = FreshName(dir, BaseNameOf(target), attempt);
    if (linkat(AT_FDCWD, ProcPath(fd).c_str(), AT_FDCWD, fresh.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name = fresh;
    } else if (errno != EEXIST) {
      return errno;
    }
  }
  if (rename(name.c_str(), target.c_str()) == 0) return 0;
  const int error = errno;
  unlink(name.c_str());
  return error;
}

// LinkAndRename in a child process of its own. Killed between the link and
// the rename, this process would leave the new file under its second name
// beside the target; a SIGKILL sent to it does not reach the child, which
// finishes the rename.
std::error_code LinkAndRenameApart(int fd, const std::string& dir, const std::string& target) {
  const pid_t child = fork();
  if (child < 0) return Errno(LinkAndRename(fd, dir, target));
  if (child == 0) _exit(LinkAndRename(fd, dir, target));
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno == EINTR) continue;
    // Reaped already (SIGCHLD ignored by whoever started us): the target
    // says whether it is now this file.
    return SameFile(ProcPath(fd), target) ? std::error_code() : Errno(EIO);
  }
  if (!WIFEXITED(status)) return Errno(EIO);
  return WEXITSTATUS(status) == 0 ? std::error_code() : Errno(WEXITSTATUS(status));
}

}  // namespace

std::error_code NamelessFile::ReplaceTarget() {
  const std::string dir = DirectoryOf(target_);
  // The old file, held open, is freed when it is closed after the rename,
  // not in it: a large one would keep the rename, and so the moment the
  // new file has a second name, milliseconds long.
  const int old = open(target_.c_str(), O_PATH | O_CLOEXEC);
  const bool replacing = old >= 0 || errno != ENOENT;
  // Over a file that holds something, the new content must be on the disk
  // before its name is: after a power cut the old file or the whole new one,
  // never an empty one in its place. A new file loses nothing, and is
  // written as `cat > OUT` writes it.
  if (replacing && fdatasync(fd_) != 0) {
    const std::error_code error = LastError();
    if (old >= 0) close(old);
    return error;
  }
  // From here to the rename a caught signal would leave the name behind:
  // the signals wait until it is done, in the child too.
  const sigset_t before = HoldSignals();
  std::error_code error;
  if (name_.empty() && !replacing &&
      linkat(AT_FDCWD, ProcPath(fd_).c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    // Nothing stood there: the file takes the name in one step, with no
    // name of its own on the way, so no child is needed to finish it.
  } else if (name_.empty()) {
    // A file made there meanwhile has become one to keep until replaced.
    if (!replacing) fdatasync(fd_);
    error = LinkAndRenameApart(fd_, dir, target_);
  } else if (rename(name_.c_str(), target_.c_str()) != 0) {
    error = LastError();
  } else {
    name_.clear();
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (old >= 0) close(old);
  if (error || !replacing) return error;
  // The new name is durable only once the directory that holds it is.
  int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (held >= 0) {
    fsync(held);
    close(held);
  }
  return {};
}

std::error_code TruncateHere(std::FILE* file) {
  if (std::fflush(file) != 0) return LastError();
  const off_t here = ftello(file);
  if (here < 0 || ftruncate(fileno(file), here) != 0) return LastError();
  return {};
}

// --- Sendmail: reading the mail, and becoming PROGRAM -----------------------

std::string StandardInputPath() { return ProcPath(STDIN_FILENO); }

std::error_code MappedFile::Map(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastError();
  struct stat info;
  std::error_code error;
  if (fstat(fd, &info) != 0) {
    error = LastError();
  } else if (info.st_size > 0) {
    const size_t size = static_cast<size_t>(info.st_size);
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      error = LastError();
    } else {
      map_ = {data, Unmap{size}};
    }
  }
  close(fd);
  return error;
}

void MappedFile::Unmap::operator()(void* data) const { munmap(data, size); }

namespace {

// True when `path` is a file that this user may run.
std::error_code Runnable(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return LastError();
  if (!S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0) return Errno(EACCES);
  return {};
}

}  // namespace

std::error_code FindProgram(const std::string& program, std::string& path) {
  if (program.find('/') != std::string::npos) {
    path = AbsolutePath(program);
    return Runnable(path);
  }
  const char* list = std::getenv("PATH");
  const std::string entries = list != nullptr ? list : "/bin:/usr/bin";
  std::error_code found = Errno(ENOENT);
  size_t start = 0;
  for (;;) {
    const size_t colon = std::min(entries.find(':', start), entries.size());
    const std::string directory = entries.substr(start, colon - start);
    const std::string candidate = AbsolutePath((directory.empty() ? "." : directory) + "/" + program);
    std::error_code why = Runnable(candidate);
    if (!why) {
      path = candidate;
      return {};
    }
    // As a shell says: one that is there but may not be run is the reason,
    // unless a later entry has one that may.
    if (why == std::errc::permission_denied) found = why;
    if (colon == entries.size()) return found;
    start = colon + 1;
  }
}

int OpenCurrentDirectory() { return open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); }

std::error_code ExecWithInput(const std::string& path, const std::string& program,
                              const std::vector<std::string>& arguments, const std::string& inputPath, int directory) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // What the host printed must not reach PROGRAM's streams a second time.
  std::fflush(nullptr);
  // A new open starts at the file's start; it stays open across exec.
  const int fd = open(inputPath.c_str(), O_RDONLY);
  if (fd < 0) return LastError();
  if (fd != STDIN_FILENO && (dup2(fd, STDIN_FILENO) < 0 || close(fd) != 0)) return LastError();
  // Only a missing directory could fail this, and the mail matters more
  // than where PROGRAM starts.
  if (directory >= 0 && fchdir(directory) != 0) errno = 0;
  execv(path.c_str(), argv.data());
  return LastError();
}

}  // namespace corvalith::host::os
