// `config`: opens the plug-in's configuration dialog, as a mail client's
// settings menu does: the real dialog on Windows, the console dialog on the
// terminal (or on commands piped in) elsewhere.
#include <cstdio>

#include "host/commands.hpp"

namespace corvalith::host {

int RunConfig(const EntryPoints& ems, const Options& options) {
  if (!options.arguments.empty()) {
    std::fprintf(stderr, "corvalith-host: config takes no arguments (try --help)\n");
    return kExitUsage;
  }
  // The dialog shows the list that start-up read, as it would in a host.
  StartPlugin(ems, options.configDir);
  ems.plugin_config(nullptr, options.configDir.c_str(), nullptr, nullptr);
  ems.plugin_finish(nullptr);
  return kExitOk;
}

}  // namespace corvalith::host
