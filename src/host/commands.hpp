// corvalith-host's commands. Each takes the loaded plug-in and the options,
// and returns the program's exit status.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_library.hpp"

namespace corvalith::host {

// Exit statuses a script can test.
enum ExitStatus {
  kExitOk = 0,
  kExitFailed = 1,               // the command ran and the plug-in reported a failure
  kExitUsage = 2,                // bad command line
  kExitCannotLoad = 3,           // the library did not load
  kExitMissingEntry = 4,         // the library lacks an entry point
  kExitHostFile = 6,             // standard input or output, or a temporary file, failed the host
  kExitTranslateFailed = 11,     // ems_translate_file gave 1
  kExitTranslateFileError = 15,  // ems_translate_file gave 5
};

struct Options {
  std::string library;                 // absolute
  std::string configDir;               // absolute
  std::vector<std::string> arguments;  // after the command name
};

// What start-up handed back; the strings and slots have been given back
// through ems_free.
struct StartupReply {
  int32_t result = -1;
  int16_t translatorCount = 0;
  bool hasDescription = false;
  std::string description;
  int16_t pluginId = 0;
  bool hasIconSlot = false;
  bool iconLoaded = false;
};

StartupReply StartPlugin(const EntryPoints& ems, const std::string& configDir);

// The name of a result of the plug-in, for people.
const char* ResultName(int32_t result);

int RunInfo(const EntryPoints& ems, const Options& options);

// `config`: starts the plug-in and runs its configuration dialog.
int RunConfig(const EntryPoints& ems, const Options& options);

// `translate IN OUT`: starts the plug-in and translates IN into OUT; `-`
// stands for standard input or output.
int RunTranslate(const EntryPoints& ems, const Options& options);

}  // namespace corvalith::host
