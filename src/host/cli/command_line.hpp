// The one reader of corvalith-host's command line, for the program's
// options and for each command's alike, the same code on every system:
// `--name=value` and `--name value`, a long name shortened while it stays
// unambiguous, `--` ends the options, `-h` and `--help` ask for the help
// wherever they stand. A command's options and operands may mix, as GNU
// tools allow, except for a stand-in for another program (see
// Command::optionsFirstExact).
#pragma once

#include <optional>
#include <vector>

#include "host/cli/command.hpp"
#include "host/cli/failure.hpp"

namespace corvalith::host {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  // As given, a leading "~/" taken from HOME (a mail client runs us without
  // a shell); empty when not given.
  std::string library;
  std::string configDir;
  const Command* command = nullptr;
  CommandArguments arguments;
};

// Reads `argv` against the program's options and `commands`: the command
// line, or what is wrong with it.
std::optional<Failure> ReadCommandLine(int argc, char** argv, const std::vector<const Command*>& commands,
                                       CommandLine& line);

}  // namespace corvalith::host
