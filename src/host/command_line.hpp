// A command's own options, read with getopt_long the same way for every
// command: `--opt=value` and `--opt value`, `--` ends them, -h and --help
// show the help. Whatever is wrong is said on one line, with the command's
// usage.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/usage.hpp"

namespace corvalith::host {

struct CommandOption {
  const char* name;
  bool takesValue;
  int id;  // handed to the caller's function; 256 and above, which no short option uses
};

struct ParsedCommand {
  int exitStatus = -1;                // -1: go on; otherwise exit with it (help shown, or an error said)
  std::vector<std::string> operands;  // what follows the options
};

// Reads `arguments` (the command's name first) against `options`, calling
// `take` with each option's id and value (null when it takes none). Options
// and operands may mix, as GNU tools allow, unless `firstUnknownEnds`: then
// the first argument that is not one of `options` ends them, and it and
// all that follow are operands, untouched (a `--` there is dropped).
ParsedCommand ParseCommand(const Command& command, Arguments arguments, const std::vector<CommandOption>& options,
                           const std::function<void(int id, const char* value)>& take, bool firstUnknownEnds = false);

}  // namespace corvalith::host
