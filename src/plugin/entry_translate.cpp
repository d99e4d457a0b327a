// The message translator: the plug-in's main job.
#include "plugin/host_interface.hpp"

// Not built yet: fails without touching any file or output.
extern "C" int32_t EMS_CALL ems_translate_file(void*, void*, void*, void*, const char*, void*, void*, void*, void*,
                                               const char*, void*, void*, char**, int32_t*) {
  return kEmsFailed;
}
