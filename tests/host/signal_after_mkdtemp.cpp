// Preloaded into the host: SIGTERM arrives the moment the temporary
// directory exists, before the host can have armed the handler that
// removes it. A host that holds its signals until then removes it anyway.
#include <dlfcn.h>
#include <signal.h>

extern "C" __attribute__((visibility("default"))) char* mkdtemp(char* name) {
  using Mkdtemp = char* (*)(char*);
  static const Mkdtemp real = reinterpret_cast<Mkdtemp>(dlsym(RTLD_NEXT, "mkdtemp"));
  char* made = real(name);
  if (made != nullptr) raise(SIGTERM);
  return made;
}
