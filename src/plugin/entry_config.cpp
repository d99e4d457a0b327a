// The configuration dialog's entry point.
#include "plugin/host_interface.hpp"

// Not built yet: shows nothing and changes nothing.
extern "C" int32_t EMS_CALL ems_plugin_config(void*, const char*, void*, void*) { return kEmsDone; }
