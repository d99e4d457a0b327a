// Preloaded into the host: the host is killed with SIGKILL, which nothing
// can hold, just before the new file takes OUT's place, while it has a
// second name beside OUT. A host that renames in a child of its own, which
// the kill does not reach, leaves OUT whole and no name behind; one that
// renames itself dies there and then. With KILL_BEFORE_RENAME_GROUP set,
// SIGTERM goes to the whole process group instead, as Ctrl-C does (the
// test gives the host a group of its own): the child must hold it until
// the rename is done.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool ParentIsTheHost() {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/comm", static_cast<int>(getppid()));
  char name[32] = "";
  int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  ssize_t got = read(fd, name, sizeof name - 1);
  close(fd);
  return got > 0 && std::strncmp(name, "corvalith-host\n", static_cast<size_t>(got)) == 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  if (!ParentIsTheHost()) raise(SIGKILL);
  if (std::getenv("KILL_BEFORE_RENAME_GROUP") != nullptr) {
    kill(0, SIGTERM);
    return real(from, to);
  }
  const pid_t host = getppid();
  kill(host, SIGKILL);
  // Renamed only once the host is gone, and this process is an orphan.
  for (int i = 0; i < 5000 && getppid() == host; ++i) usleep(1000);
  return real(from, to);
}
