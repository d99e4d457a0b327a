#include "host/command_line.hpp"

#include <getopt.h>

#include <cstring>

namespace corvalith::host {

namespace {

// The options that belong before the command; met after it, they get a
// hint of their own rather than "unknown".
bool IsProgramOption(const char* argument) {
  for (const char* name : {"--library", "--config-dir", "--version", "-V"}) {
    size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) == 0 && (argument[length] == '\0' || argument[length] == '=')) {
      return true;
    }
  }
  return false;
}

}  // namespace

ParsedCommand ParseCommand(const Command& command, Arguments arguments, const std::vector<CommandOption>& options,
                           const std::function<void(int id, const char* value)>& take, bool firstUnknownEnds) {
  std::vector<option> table;
  for (const CommandOption& o : options)
    table.push_back({o.name, o.takesValue ? required_argument : no_argument, nullptr, o.id});
  table.push_back({"help", no_argument, nullptr, 'h'});
  table.push_back({nullptr, 0, nullptr, 0});
  // '+' stops at the first operand where options must not follow it;
  // ':' tells a missing value from an unknown option.
  const char* shortOptions = firstUnknownEnds ? "+:h" : ":h";

  ParsedCommand parsed;
  opterr = 0;
  optind = 0;  // a fresh start, on glibc and on MinGW alike
  int next = 1;
  for (;;) {
    int at = optind == 0 ? 1 : optind;
    int id = getopt_long(arguments.argc, arguments.argv, shortOptions, table.data(), nullptr);
    if (id == -1) {
      next = optind;
      break;
    }
    if (id == 'h') {
      PrintHelp(stdout);
      parsed.exitStatus = kExitOk;
      return parsed;
    }
    if (id == '?' && firstUnknownEnds) {
      next = at;
      break;
    }
    if (id == '?' || id == ':') {
      // A short option is named by optopt (it may stand in a cluster); a
      // long one by the argument itself.
      bool isShort = id == '?' && optopt > 0 && optopt < 256;
      std::string argument = isShort ? std::string("-") + static_cast<char>(optopt) : arguments.argv[at];
      // A value given to an option that takes none: glibc says '?' with the
      // option's id in optopt, MinGW's getopt ':' as for a missing value,
      // the argument then holding the '='.
      const bool valueForAFlag = (id == '?' && optopt >= 256) || (id == ':' && argument.find('=') != std::string::npos);
      if (valueForAFlag) {
        parsed.exitStatus = UsageError(argument + ": the option takes no value", &command);
      } else if (id == ':') {
        parsed.exitStatus = UsageError(argument + " needs a value", &command);
      } else if (IsProgramOption(argument.c_str())) {
        parsed.exitStatus = UsageError(argument + " goes before the command", &command);
      } else {
        parsed.exitStatus = UsageError("unknown option " + argument + " for " + command.name, &command);
      }
      return parsed;
    }
    take(id, optarg);
  }
  for (int i = next; i < arguments.argc; ++i) parsed.operands.push_back(arguments.argv[i]);
  return parsed;
}

}  // namespace corvalith::host
