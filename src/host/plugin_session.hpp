// What the commands share in driving the plug-in: loading it, checking the
// configuration directory, and one translation from start-up to finish.
#pragma once

#include <cstdint>
#include <string>

#include "host/commands.hpp"

namespace corvalith::host {

// Loads options.library into `library`. Gives kExitOk, or the exit status
// for what went wrong with the reason in `why`.
int LoadPlugin(PluginLibrary& library, const Options& options, std::string& why);

// A configuration directory that does not exist would send start-up to the
// user's own settings: it is refused. False with the reason in `why`.
bool ConfigDirExists(const Options& options, std::string& why);

// Both of the above, saying on standard error what failed: gives kExitOk,
// or the exit status to end with.
int PreparePlugin(PluginLibrary& library, const Options& options);

// For a command that takes no arguments of its own (`info`, `config`): reads
// its command line and prepares the plug-in. Gives kExitOk with `library`
// loaded, or the exit status to end with (after --help, a usage error, or
// what PreparePlugin reported).
int PrepareArgumentlessCommand(const char* name, Arguments arguments, PluginLibrary& library, const Options& options);

struct TranslateReply {
  int32_t result = 0;
  std::string message;  // the plug-in's message, when it gave one
  bool hasCode = false;
  int32_t code = 0;
};

// Starts the plug-in, translates `input` into `output` (absolute paths),
// and finishes it.
TranslateReply TranslateFile(const EntryPoints& ems, const std::string& configDir, const std::string& input,
                             const std::string& output);

// "translation failed: 5 (a file did not open): Corvalith: Bad file name. (code 384)"
std::string DescribeFailure(const TranslateReply& reply);

// The exit status for a result of ems_translate_file other than 0.
int ExitForResult(int32_t result);

}  // namespace corvalith::host
