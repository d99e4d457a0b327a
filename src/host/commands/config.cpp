// `config`: opens the plug-in's configuration dialog, as a mail client's
// settings menu does: the real dialog on Windows, the console dialog on the
// terminal (or on commands piped in) elsewhere.
#include "host/commands/commands.hpp"
#include "host/session/session.hpp"

namespace corvalith::host {

namespace {

int RunConfig(const Options& options, const CommandArguments&) {
  PluginLibrary library;
  if (auto failure = PreparePlugin(library, options)) return Report(*failure);
  const EntryPoints& ems = library.ems();

  // The dialog shows the list that start-up read, as it would in a host.
  StartPlugin(ems, options.configDir);
  ems.plugin_config(nullptr, options.configDir.c_str(), nullptr, nullptr);
  ems.plugin_finish(nullptr);
  return kExitOk;
}

}  // namespace

const Command kConfigCommand = {
    "config", "", "open the configuration dialog (on Linux, on the console)", {}, false, false, RunConfig};

}  // namespace corvalith::host
