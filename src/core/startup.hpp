#pragma once

namespace corvalith {

// Start-up's work behind ems_plugin_init: enters the host's configuration
// directory, makes sure its Corvalith sub-directory exists, reads the
// settings into SignatureList and keeps the directory as configDir.
//
// When the directory cannot be entered (or is null) the settings come from
// the system directory's Corvalith sub-directory; then nothing is created
// and the current directory stays as it was, so a failing host never makes
// the plug-in write into the system directory or the host's own.
void StartUp(const char* configDirectory);

}  // namespace corvalith
