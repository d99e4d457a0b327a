/*
 * Prints the help and version texts to the stream the caller picks. The help is put together from
 * fixed text, the command table passed in and the exit status table, so a new command or status
 * shows up without a change here.
 */
#include "host/cli/help.hpp"

#include <string_view>

#include "host/cli/exit_status.hpp"

namespace corvalith::host {

namespace {

#if defined(_WIN32)
// Fills the %s in the --config-dir lines of PrintHelp.
const char kDefaultConfigDir[] = "the current directory";
#else
const char kDefaultConfigDir[] = "$XDG_CONFIG_HOME or ~/.config";
#endif

}  // namespace

void PrintHelp(std::FILE* to, const std::vector<const Command*>& commands) {
  std::fprintf(to,
               "usage: corvalith-host [OPTIONS] COMMAND [ARGS]\n"
               "\n"
               "Loads the Corvalith plug-in and drives it as a mail client would.\n"
               "\n"
               "options (before the command):\n"
               "  --library=PATH     the plug-in library (default: the one beside this program)\n"
               "  --config-dir=DIR   the host's configuration directory, holding Corvalith;\n"
               "                     it must exist (default: %s)\n"
               "  -h, --help         show this text\n"
               "  -V, --version      show the version\n"
               "\n"
               "commands:\n",
               kDefaultConfigDir);
  for (const Command* command : commands) {
    // The space goes in only when a synopsis follows, so "info" gets no trailing blank.
    std::fprintf(to, "  %s%s%s\n", command->name, *command->synopsis != '\0' ? " " : "", command->synopsis);
    std::string_view help = command->help;
    // Cuts the help at each newline to indent every line by six. For "a\nb", end is 1, "a" is
    // printed and "b" remains; then find gives npos, substr takes all of "b", and the empty view
    // ends the loop. A newline at the very end adds no blank line.
    while (!help.empty()) {
      size_t end = help.find('\n');
      std::string_view line = help.substr(0, end);
      // The view is not null-terminated at the line's end, so the length goes along as the
      // precision, which printf wants as an int.
      std::fprintf(to, "      %.*s\n", static_cast<int>(line.size()), line.data());
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  std::fprintf(to, "\nexit status:\n");
  for (const ExitStatusMeaning& exit : ExitStatusMeanings()) std::fprintf(to, "  %2d  %s\n", exit.status, exit.meaning);
  std::fprintf(to, "  (sendmail exits with PROGRAM's status)\n");
}

void PrintVersion(std::FILE* to) {
  std::fprintf(to, "corvalith-host " CORVALITH_VERSION
                   "\n"
                   "Copyright (c) 2026 the Corvalith developers\n"
                   "MIT License: see the LICENSE file that comes with this program.\n");
}

}  // namespace corvalith::host
