// `config`: opens the plug-in's configuration dialog, as a mail client's
// settings menu does: the real dialog on Windows, the console dialog on the
// terminal (or on commands piped in) elsewhere.
#include <cstdio>

#include "host/command_line.hpp"
#include "host/commands.hpp"
#include "host/plugin_session.hpp"

namespace corvalith::host {

int RunConfig(const Options& options, Arguments arguments) {
  PluginLibrary library;
  if (int status = PrepareArgumentlessCommand("config", arguments, library, options); status != kExitOk) return status;
  const EntryPoints& ems = library.ems();

  // The dialog shows the list that start-up read, as it would in a host.
  StartPlugin(ems, options.configDir);
  ems.plugin_config(nullptr, options.configDir.c_str(), nullptr, nullptr);
  ems.plugin_finish(nullptr);
  return kExitOk;
}

}  // namespace corvalith::host
