// corvalith-host's commands. Each takes the options given before the
// command and its own arguments, and returns the program's exit status.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_library.hpp"

namespace corvalith::host {

// Exit statuses a script can test; ExitStatusMeanings() says what each means.
enum ExitStatus {
  kExitOk = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  kExitCannotLoad = 3,
  kExitMissingEntry = 4,
  kExitHostFile = 6,
  kExitTranslateFailed = 11,
  kExitTranslateFileError = 15,
};

struct ExitStatusMeaning {
  int status;
  const char* meaning;
};

// Every exit status with its meaning, in the order the help text lists them.
const std::vector<ExitStatusMeaning>& ExitStatusMeanings();

// The options that go before the command.
struct Options {
  std::string library;    // absolute
  std::string configDir;  // absolute
};

// A command's own arguments: its name first, as getopt_long wants them.
struct Arguments {
  int argc;
  char** argv;
};

// The name of a result of the plug-in, for people.
const char* ResultName(int32_t result);

int RunInfo(const Options& options, Arguments arguments);

// `config`: starts the plug-in and runs its configuration dialog.
int RunConfig(const Options& options, Arguments arguments);

// `translate [--pass-through] [--lf] IN OUT`: starts the plug-in and
// translates IN into OUT; `-` stands for standard input or output.
int RunTranslate(const Options& options, Arguments arguments);

// `sendmail [--sendmail=PROGRAM] [--crlf] [--] [ARGS...]`: adds the
// signature to the message on standard input and hands it to PROGRAM.
int RunSendmail(const Options& options, Arguments arguments);

}  // namespace corvalith::host
