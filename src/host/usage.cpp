/*
 * Holds the command table and the exit status table, and prints the texts made from them. Command
 * lookup, the help and the usage line of an error all read the same command table, so a new entry
 * there appears in each of them. The two error functions print one line to standard error and
 * return the exit status, so a caller can report and return in one statement.
 */
#include "host/usage.hpp"

#include <string_view>

namespace corvalith::host {

namespace {

#if defined(_WIN32)
const char kDefaultConfigDir[] = "the current directory";
#else
const char kDefaultConfigDir[] = "$XDG_CONFIG_HOME or ~/.config";
#endif

// The help lists the commands in this order. Help lines after the first follow a newline with no
// indent of their own, because PrintHelp indents each one; the two extra spaces before an option
// set it deeper.
const Command kCommands[] = {
    {"info", "", "show what the plug-in says about itself", RunInfo},
    {"config", "", "open the configuration dialog (on Linux, on the console)", RunConfig},
    {"translate", "[--pass-through] [--lf] IN OUT",
     "add a signature to the message IN, writing OUT (- for standard input or\n"
     "output); IN and OUT must be different files\n"
     "  --pass-through  when the translation fails, OUT gets the message unchanged\n"
     "  --lf            end the output's lines with LF (the plug-in writes CR LF)",
     RunTranslate},
    {"sendmail", "[--sendmail=PROGRAM] [--crlf] [--] [ARGS...]",
     "add a signature to the message on standard input and pipe it to PROGRAM\n"
     "(default /usr/sbin/sendmail) with ARGS, exiting with PROGRAM's status; the\n"
     "first argument that is not one of these options begins ARGS. On a failure\n"
     "the message goes unchanged, with a warning; so do multipart/signed and\n"
     "multipart/encrypted messages\n"
     "  --sendmail=PROGRAM  the program that sends the mail\n"
     "  --crlf              keep the plug-in's CR LF line ends (default: LF)",
     RunSendmail},
};

}  // namespace

const std::vector<ExitStatusMeaning>& ExitStatusMeanings() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // good. A meaning that runs over a line carries its own six spaces, the width of the number
  // column that PrintHelp writes before it.
  static const std::vector<ExitStatusMeaning> meanings = {
      {kExitOk, "done"},
      {kExitFailed, "the plug-in reported a failure"},
      {kExitUsage, "bad command line (IN and OUT the same file included)"},
      {kExitCannotLoad, "the library did not load"},
      {kExitMissingEntry, "the library lacks an entry point"},
      {kExitHostFile,
       "a file or directory failed the host (IN, OUT, --config-dir, standard\n"
       "      input or output, a temporary file), or PROGRAM did not start"},
      {kExitTranslateFailed, "the translation failed (result 1)"},
      {kExitTranslateFileError, "a file did not open for the plug-in (result 5)"},
  };
  return meanings;
}

// The match is exact, letter case included. The pointer leads into the static table, so it stays
// good and is not to be freed.
const Command* FindCommand(const std::string& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

void PrintHelp(std::FILE* to) {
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
  for (const Command& command : kCommands) {
    // The space is written only before a synopsis, so "info" leaves none at the end of its line.
    std::fprintf(to, "  %s%s%s\n", command.name, *command.synopsis != '\0' ? " " : "", command.synopsis);
    std::string_view help = command.help;
    while (!help.empty()) {
      size_t end = help.find('\n');
      // On the last line `end` is npos, and substr then takes all that is left. "a\nb" gives "a"
      // with end 1, then "b" with npos, after which the view is emptied and the loop ends.
      std::string_view line = help.substr(0, end);
      // The view is not null-terminated at the line's end, so the precision has to stop the print.
      std::fprintf(to, "      %.*s\n", static_cast<int>(line.size()), line.data());
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  std::fprintf(to, "\nexit status:\n");
  for (const ExitStatusMeaning& exit : ExitStatusMeanings()) std::fprintf(to, "  %2d  %s\n", exit.status, exit.meaning);
  std::fprintf(to, "  (sendmail exits with PROGRAM's status)\n");
}

void PrintVersion(std::FILE* to) {
  // The version is pasted into the format string itself, so the macro must be a string literal
  // without a percent sign.
  std::fprintf(to, "corvalith-host " CORVALITH_VERSION
                   "\n"
                   "Copyright (c) 2026 the Corvalith developers\n"
                   "MIT License: see the LICENSE file that comes with this program.\n");
}

int UsageError(const std::string& problem, const Command* command) {
  if (command == nullptr) {
    std::fprintf(stderr, "corvalith-host: %s; usage: corvalith-host [OPTIONS] COMMAND [ARGS] (try --help)\n",
                 problem.c_str());
  } else {
    std::fprintf(stderr, "corvalith-host: %s; usage: corvalith-host [OPTIONS] %s%s%s\n", problem.c_str(), command->name,
                 *command->synopsis != '\0' ? " " : "", command->synopsis);
  }
  return kExitUsage;
}

int HostFileError(const std::string& what) {
  std::fprintf(stderr, "corvalith-host: %s\n", what.c_str());
  return kExitHostFile;
}

}  // namespace corvalith::host
