// corvalith-host: loads a plug-in library and drives its entry points from
// the command line, as a host mail client would.
#include <getopt.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "host/commands.hpp"
#include "host/host_os.hpp"
#include "host/usage.hpp"

using namespace corvalith::host;

namespace {

enum ProgramOption { kOptionLibrary = 256, kOptionConfigDir };

const option kProgramOptions[] = {
    {"library", required_argument, nullptr, kOptionLibrary},
    {"config-dir", required_argument, nullptr, kOptionConfigDir},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int main(int argc, char** argv) {
  // The plug-in writes its messages in the locale's encoding.
  std::setlocale(LC_ALL, "");
  Options options;
  opterr = 0;
  int id;
  int at = 1;
  // '+': the options end at the command's name; what follows is the command's.
  while ((at = optind == 0 ? 1 : optind, id = getopt_long(argc, argv, "+:hV", kProgramOptions, nullptr)) != -1) {
    switch (id) {
      case kOptionLibrary:
        options.library = optarg;
        break;
      case kOptionConfigDir:
        options.configDir = optarg;
        break;
      case 'h':
        PrintHelp(stdout);
        return kExitOk;
      case 'V':
        PrintVersion(stdout);
        return kExitOk;
      case ':':
        return UsageError(std::string(argv[at]) + " needs a value");
      default:
        return UsageError("unknown option " + (optopt > 0 && optopt < 256 ? std::string("-") + static_cast<char>(optopt)
                                                                          : std::string(argv[at])));
    }
  }
  if (optind >= argc) return UsageError("no command given");
  const Command* command = FindCommand(argv[optind]);
  if (command == nullptr) return UsageError(std::string("unknown command ") + argv[optind]);

  // Start-up changes the current directory: fix every path before it.
  options.library = options.library.empty() ? DefaultLibraryPath() : AbsolutePath(options.library);
  options.configDir = AbsolutePath(options.configDir.empty() ? os::DefaultConfigDir() : options.configDir);
  return command->run(options, Arguments{argc - optind, argv + optind});
}
