// `check`: what is wrong with the signature list, before a mail finds out.
#include <cstdio>

#include "host/commands/commands.hpp"
#include "host/session/list_check.hpp"
#include "host/session/session.hpp"

namespace corvalith::host {

namespace {

// Works from the configuration directory alone, without loading the plug-in. Problems are the
// command's result and go to standard output, while a failed directory check goes through Report
// to standard error.
int RunCheck(const Options& options, const CommandArguments&) {
  if (auto failure = CheckConfigDir(options)) return Report(*failure);
  const std::vector<std::string> problems = CheckSignatureList(options.configDir);
  for (const std::string& problem : problems) std::printf("%s\n", problem.c_str());
  // A script can tell a bad list (7) from a clean one (0) without reading the output.
  return problems.empty() ? kExitOk : kExitListProblems;
}

}  // namespace

// The help's line breaks carry no indent of their own, since PrintHelp adds it.
const Command kCheckCommand = {"check",
                               "",
                               "read the settings and every signature file as start-up and a translation\n"
                               "would, changing nothing, and print each problem on a line of its own:\n"
                               "exit 0 when there is none",
                               {},
                               false,
                               false,
                               RunCheck};

}  // namespace corvalith::host
