// Preloaded into the host: SIGTERM arrives just before the new file takes
// OUT's place, while it has a second name beside OUT. A host that holds its
// signals over that moment ends only once the rename is done: OUT whole,
// and no name left behind.
#include <dlfcn.h>
#include <signal.h>

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  raise(SIGTERM);
  return real(from, to);
}
