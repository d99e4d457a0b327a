#include <fcntl.h>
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

#include "host/host_os.hpp"

extern char** environ;

namespace corvalith::host::os {

std::string LastError() { return std::strerror(errno); }

bool IsDirectory(const std::string& path, std::string& why) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    why = LastError();
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = std::strerror(ENOTDIR);
    return false;
  }
  return true;
}

std::string DefaultConfigDir() {
  std::string dir;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/') {  // a relative one is to be ignored
    dir = xdg;
  } else if (home != nullptr && *home != '\0') {
    dir = std::string(home) + "/.config";
  } else {
    return ".";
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

int CopyInKernel(int from, int to) {
  bool moved = false;
  for (;;) {
    ssize_t sent = sendfile(to, from, nullptr, 1 << 30);
    if (sent > 0) {
      moved = true;
      continue;
    }
    if (sent == 0) return 1;
    if (errno == EINTR) continue;
    // Nothing sent yet: these two are not for sendfile, the caller copies.
    if (!moved && (errno == EINVAL || errno == ENOSYS)) return 0;
    return -1;
  }
}

namespace {

// What a signal handler removes: plain arrays, filled before they are
// counted, since the handler may run between any two instructions.
constexpr int kMaxFiles = 4;
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM};
char gDir[PATH_MAX];
char gFiles[kMaxFiles][PATH_MAX];
volatile sig_atomic_t gFileCount = 0;
volatile sig_atomic_t gArmed = 0;
struct sigaction gPrevious[sizeof kSignals / sizeof kSignals[0]];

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

}  // namespace

bool PrivateTempDir::Make(std::string& why) {
  const char* base = std::getenv("TMPDIR");
  std::string dir = base != nullptr && *base != '\0' ? base : "/tmp";
  if (dir[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      why = LastError();
      return false;
    }
    dir = std::string(cwd) + "/" + dir;
  }
  std::string name = dir + "/corvalith-XXXXXX";
  if (name.size() + 32 >= PATH_MAX) {
    why = std::strerror(ENAMETOOLONG);
    return false;
  }
  // A signal between making the directory and arming the handler would
  // leave it behind: the signals wait until both are done.
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  for (int signal : kSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before);
  bool made = mkdtemp(name.data()) != nullptr;  // mode 0700
  if (made) {
    path_ = name;
    std::memcpy(gDir, name.c_str(), name.size() + 1);
    gFileCount = 0;
    gArmed = 1;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
      struct sigaction action {};
      action.sa_handler = OnSignal;
      sigemptyset(&action.sa_mask);
      sigaction(kSignals[i], &action, &gPrevious[i]);
      // A signal the caller chose to ignore (nohup, a background job) stays ignored.
      if (gPrevious[i].sa_handler == SIG_IGN) sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
  } else {
    why = dir + ": " + LastError();
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return made;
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
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
}

int RunWithInput(const std::string& program, const std::vector<std::string>& arguments, const std::string& inputPath,
                 std::string& why) {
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
  if (error != 0) {
    why = std::strerror(error);
    return -1;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      why = LastError();
      return -1;
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace corvalith::host::os
