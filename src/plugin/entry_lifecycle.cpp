// The entry points that frame the plug-in's life: version, start-up,
// shutdown and the release of what was handed out.
#include <cstdlib>

#include "core/startup.hpp"
#include "plugin/guarded.hpp"
#include "plugin/handouts.hpp"
#include "plugin/host_interface.hpp"
#include "plugin/translator_table.hpp"

using namespace corvalith;

extern "C" int32_t EMS_CALL ems_plugin_version(int16_t* version) {
  if (version != nullptr) *version = kInterfaceVersion;
  return kEmsDone;
}

extern "C" int32_t EMS_CALL ems_plugin_init(void*, const char* configDirectory, void*, void*, int16_t* translatorCount,
                                            char** description, int16_t* pluginId, EmsIcon** icon) {
  Guarded(kEmsDone, [&] {
    StartUp(configDirectory);
    return kEmsDone;
  });
  if (translatorCount != nullptr) *translatorCount = kTranslatorCount;
  HandOutString(description, kPluginDescription);
  if (pluginId != nullptr) *pluginId = kPluginId;
  LoadEntryIcon(-1, icon);
  return kEmsDone;
}

// State lives as long as the library; nothing is released here, and every
// later call works as before.
extern "C" int32_t EMS_CALL ems_plugin_finish(void*) { return kEmsDone; }

extern "C" int32_t EMS_CALL ems_free(void* block) {
  std::free(block);
  return kEmsDone;
}
