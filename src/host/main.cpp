// corvalith-host: loads a plug-in library and drives its entry points from
// the command line, as a host mail client would.
#include <clocale>
#include <cstdio>

#include "host/cli/command_line.hpp"
#include "host/cli/help.hpp"
#include "host/commands/commands.hpp"
#include "host/os/os.hpp"
#include "host/session/plugin_library.hpp"

using namespace corvalith::host;

namespace {

const std::vector<const Command*> kCommands = {&kInfoCommand,     &kConfigCommand,    &kTranslateCommand,
                                               &kSendmailCommand, &kSignatureCommand, &kCheckCommand};

// Runs what the command line asks for and gives its exit status.
int Dispatch(const CommandLine& line) {
  if (line.action == CommandLine::Action::kHelp) {
    PrintHelp(stdout, kCommands);
    return kExitOk;
  }
  if (line.action == CommandLine::Action::kVersion) {
    PrintVersion(stdout);
    return kExitOk;
  }
  // Start-up changes the current directory: every path is fixed before it.
  Options options;
  options.library = line.library.empty() ? DefaultLibraryPath() : os::AbsolutePath(line.library);
  options.configDir = os::AbsolutePath(line.configDir.empty() ? os::DefaultConfigDir() : line.configDir);
  return line.command->run(options, line.arguments);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file that could take a closed stream's number.
  os::FillClosedStandardStreams();
  // The plug-in writes its messages in the locale's encoding, and the
  // system's error texts come in its language; nothing here sorts, formats
  // numbers or dates, so the other categories, each a file to load, stay C.
  std::setlocale(LC_CTYPE, "");
#ifdef LC_MESSAGES  // Windows has no such category: its texts come from the system's own.
  std::setlocale(LC_MESSAGES, "");
#endif
  CommandLine line;
  if (auto failure = ReadCommandLine(argc, argv, kCommands, line)) return Report(*failure);
  int status = Dispatch(line);
  // What was printed must have reached standard output: a full disk or a
  // closed pipe there is a failure, not a success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const Failure failure = FileFailure("cannot write standard output", os::LastError());
    if (status == kExitOk) status = failure.status;
    Report(failure);
  }
  return status;
}
