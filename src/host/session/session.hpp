// What the commands share in driving the plug-in: the configuration
// directory checked and the library loaded, and one translation from
// start-up to finish.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/cli/failure.hpp"
#include "host/session/plugin_library.hpp"

namespace corvalith::host {

// Whether options.configDir is a directory: one that does not exist would
// send start-up to the user's own settings.
std::optional<Failure> CheckConfigDir(const Options& options);

// Checks options.configDir (CheckConfigDir) and loads options.library into
// `library`; what failed, when one did.
std::optional<Failure> PreparePlugin(PluginLibrary& library, const Options& options);

struct TranslateReply {
  int32_t result = 0;
  std::string message;  // the plug-in's message, when it gave one
  bool hasCode = false;
  int32_t code = 0;
};

// Starts the plug-in, keeping the turn (StartPluginInTurn), translates
// `input` into `output` (absolute paths), and finishes it.
TranslateReply TranslateFile(const EntryPoints& ems, const std::string& configDir, const std::string& input,
                             const std::string& output);

// The failed translation, with the exit status for its result:
// "translation failed: 5 (a file did not open): Corvalith: Bad file name. (code 384)"
Failure TranslateFailure(const TranslateReply& reply);

// The name of a result of the plug-in, for people.
const char* ResultName(int32_t result);

}  // namespace corvalith::host
