// The configuration dialog's entry point.
#include "core/config_dlg.hpp"
#include "plugin/config_toolkit.hpp"
#include "plugin/guarded.hpp"
#include "plugin/handouts.hpp"
#include "plugin/host_interface.hpp"

using namespace corvalith;

// Uses the directory given here, not the one start-up kept: the host names
// the configuration directory anew with every call. Whatever the user did,
// the answer is 0; what was saved shows only in the settings.
extern "C" int32_t EMS_CALL ems_plugin_config(void*, const char* configDirectory, void*, void*) {
  return Guarded(kEmsDone, [&] {
    std::unique_ptr<DialogToolkit> toolkit = MakeConfigToolkit();
    RunConfigDialog(*toolkit, configDirectory);
    return kEmsDone;
  });
}
