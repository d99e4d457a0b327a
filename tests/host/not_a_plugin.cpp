// A library that loads but is no plug-in: it has one entry point and lacks
// the rest, so the host must refuse it with its own exit status.
#if defined(_WIN32)
#define NOT_A_PLUGIN_EXPORT __declspec(dllexport)
#else
#define NOT_A_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" NOT_A_PLUGIN_EXPORT int ems_plugin_version(short* version) {
  if (version != nullptr) *version = 2;
  return 0;
}
