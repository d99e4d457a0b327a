#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/os/os.hpp"

extern char** environ;

namespace corvalith::host::os {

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
    if (!moved && (errno == EINVAL || errno == ENOSYS)) return {};
    return LastError();
  }
}

namespace {

// What a signal handler removes: plain arrays, filled before they are
// counted, since the handler may run between any two instructions.
constexpr int kMaxFiles = 4;
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};
constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
char gDir[PATH_MAX];
char gFiles[kMaxFiles][PATH_MAX];
volatile sig_atomic_t gFileCount = 0;
volatile sig_atomic_t gArmed = 0;
struct sigaction gPrevious[kSignalCount];

void RemoveAll() {
  for (int i = 0; i < gFileCount; ++i) unlink(gFiles[i]);
  rmdir(gDir);
}

// Removes what the run made, then dies of the same signal, so that the
// parent sees what happened.
void OnSignal(int signal) {
  if (gArmed) RemoveAll();
  gArmed = 0;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

// The handler for each signal, except one the caller chose to ignore.
void Arm() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &gPrevious[i]);
    if (gPrevious[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kSignals[i], &action, nullptr);
  }
}

}  // namespace

std::error_code PrivateTempDir::Make() {
  const char* tmpdir = std::getenv("TMPDIR");
  base_ = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (base_[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) return LastError();
    base_ = std::string(cwd) + "/" + base_;
  }
  std::string name = base_ + "/corvalith-XXXXXX";
  if (name.size() + 32 >= PATH_MAX) return Errno(ENAMETOOLONG);
  // A signal between making the directory and arming the handler would
  // leave it behind: the signals wait until both are done.
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  for (int signal : kSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before);
  std::error_code error;
  if (mkdtemp(name.data()) != nullptr) {  // mode 0700
    path_ = name;
    std::memcpy(gDir, name.c_str(), name.size() + 1);
    gFileCount = 0;
    gArmed = 1;
    Arm();
  } else {
    error = LastError();
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return error;
}

std::string PrivateTempDir::File(const char* name) {
  std::string file = path_ + "/" + name;
  if (gFileCount < kMaxFiles) {
    std::memcpy(gFiles[gFileCount], file.c_str(), file.size() + 1);
    gFileCount = gFileCount + 1;
  }
  return file;
}

PrivateTempDir::~PrivateTempDir() {
  if (path_.empty()) return;
  RemoveAll();
  gArmed = 0;
  gFileCount = 0;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
}

std::error_code RunWithInput(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& inputPath, int& status) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
  pid_t child = 0;
  int error = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return Errno(error);
  int waited = 0;
  while (waitpid(child, &waited, 0) < 0) {
    if (errno != EINTR) return LastError();
  }
  status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
  return {};
}

}  // namespace corvalith::host::os
