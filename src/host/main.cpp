// corvalith-host: loads a plug-in library and drives its entry points from
// the command line, as a host mail client would.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/commands.hpp"

using namespace corvalith::host;

namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const EntryPoints&, const Options&);
};

const Command kCommands[] = {
    {"info", "info                 show what the plug-in says about itself", RunInfo},
    {"config", "config               open the configuration dialog (on Linux, on the console)", RunConfig},
    {"translate",
     "translate IN OUT     add a signature to the message IN, writing OUT\n"
     "                       (- for standard input or output)",
     RunTranslate},
};

void PrintHelp(std::FILE* to) {
  std::fprintf(to,
               "usage: corvalith-host [--library PATH] [--config-dir DIR] COMMAND [ARGS]\n"
               "\n"
               "Loads the Corvalith plug-in and drives it as a mail client would.\n"
               "\n"
               "options:\n"
               "  --library PATH     the plug-in library (default: the one beside this program)\n"
               "  --config-dir DIR   the host's configuration directory, holding Corvalith\\\n"
               "                     (default: the current directory)\n"
               "  --help             show this text\n"
               "\n"
               "commands:\n");
  for (const Command& command : kCommands) std::fprintf(to, "  %s\n", command.usage);
  std::fprintf(to,
               "\n"
               "exit status: 0 done, 1 the plug-in reported a failure, 2 bad command line,\n"
               "3 the library did not load, 4 the library lacks an entry point,\n"
               "6 standard input or output or a temporary file failed the host,\n"
               "11 the translation failed (result 1), 15 a file did not open (result 5).\n");
}

int Usage(const char* problem) {
  std::fprintf(stderr, "corvalith-host: %s (try --help)\n", problem);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // The plug-in writes its messages in the locale's encoding.
  std::setlocale(LC_ALL, "");
  Options options;
  const Command* command = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (command != nullptr) {
      options.arguments.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      PrintHelp(stdout);
      return kExitOk;
    } else if (arg == "--library" || arg == "--config-dir") {
      if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
      (arg == "--library" ? options.library : options.configDir) = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      return Usage(("unknown option " + arg).c_str());
    } else {
      for (const Command& candidate : kCommands) {
        if (arg == candidate.name) command = &candidate;
      }
      if (command == nullptr) return Usage(("unknown command " + arg).c_str());
    }
  }
  if (command == nullptr) return Usage("no command given");

  // Start-up changes the current directory: fix every path before it.
  options.library = options.library.empty() ? DefaultLibraryPath() : AbsolutePath(options.library);
  options.configDir = AbsolutePath(options.configDir.empty() ? "." : options.configDir);

  PluginLibrary library;
  switch (library.Load(options.library)) {
    case PluginLibrary::Status::kLoaded:
      break;
    case PluginLibrary::Status::kCannotLoad:
      std::fprintf(stderr, "corvalith-host: %s\n", library.error().c_str());
      return kExitCannotLoad;
    case PluginLibrary::Status::kMissingEntryPoint:
      std::fprintf(stderr, "corvalith-host: %s\n", library.error().c_str());
      return kExitMissingEntry;
  }
  return command->run(library.ems(), options);
}
