// What corvalith-host says about its own use: the commands, the help and
// version texts, and the one-line reports of a bad command line and of a
// file that failed the host.
#pragma once

#include <cstdio>
#include <string>

#include "host/commands.hpp"

namespace corvalith::host {

struct Command {
  const char* name;
  const char* synopsis;  // after the command's name
  const char* help;      // the lines under it in the help text
  int (*run)(const Options&, Arguments);
};

// The command of that name, or null.
const Command* FindCommand(const std::string& name);

void PrintHelp(std::FILE* to);
void PrintVersion(std::FILE* to);

// Says what is wrong with the command line on one line of standard error,
// with the usage of `command` (or of the program when null), and gives
// kExitUsage.
int UsageError(const std::string& problem, const Command* command = nullptr);

// Says `what` (the file and the cause) on one line of standard error, and
// gives kExitHostFile.
int HostFileError(const std::string& what);

}  // namespace corvalith::host
