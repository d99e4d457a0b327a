// What a command of corvalith-host is: its name, its help, the options it
// takes, and the function that runs it once its command line has been read.
#pragma once

#include <string>
#include <vector>

namespace corvalith::host {

// The options that go before the command, with every path made absolute.
struct Options {
  std::string library;
  std::string configDir;
};

struct KnownOption {
  const char* name;  // the long name, without "--"
  bool takesValue;
};

// A command's own command line, read: each option given, by its long name,
// with its value ("" for one that takes none), and the operands in order.
struct CommandArguments {
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;

  bool Has(const char* name) const;
  // The value given last for `name`, or null.
  const std::string* Value(const char* name) const;
};

struct Command {
  const char* name;
  const char* synopsis;  // after the command's name
  const char* help;      // the lines under it in the help text
  std::vector<KnownOption> options;
  // A stand-in for another program (sendmail) takes its own options only
  // as exact words and only before the first other argument; from that one
  // on, every argument, "--" included, is an operand.
  bool optionsFirstExact;
  // False for a command that takes options only: an operand is then a
  // usage error, said before the command runs.
  bool takesOperands;
  int (*run)(const Options&, const CommandArguments&);
};

}  // namespace corvalith::host
