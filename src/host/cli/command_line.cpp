#include "host/cli/command_line.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace corvalith::host {

bool CommandArguments::Has(const char* name) const { return Value(name) != nullptr; }

const std::string* CommandArguments::Value(const char* name) const {
  const std::string* found = nullptr;
  for (const auto& [given, value] : options) {
    if (given == name) found = &value;
  }
  return found;
}

namespace {

const std::vector<KnownOption> kProgramOptions = {
    {"library", true}, {"config-dir", true}, {"help", false}, {"version", false}};

// Help and version answer at once: nothing after them is read.
bool EndsOptions(const std::string& name) { return name == "help" || name == "version"; }

// How one level of options is read.
struct Level {
  const std::vector<KnownOption>& known;
  const Command* command;  // whose usage an error shows; null for the program's
  bool exact;              // no shortened names, no short options
  bool stopAtOperand;      // the first operand ends the options
};

// The option `name` names, in full or (unless `exact`) shortened to a prefix
// of one name only.
const KnownOption* Find(const Level& level, std::string_view name) {
  const KnownOption* prefixOf = nullptr;
  int prefixes = 0;
  for (const KnownOption& option : level.known) {
    if (name == option.name) return &option;
    if (!level.exact && !name.empty() && std::string_view(option.name).substr(0, name.size()) == name) {
      prefixOf = &option;
      ++prefixes;
    }
  }
  return prefixes == 1 ? prefixOf : nullptr;
}

bool IsProgramOption(std::string_view word) {
  if (word == "-V") return true;
  std::string_view name = word.substr(2, word.find('=') == std::string_view::npos ? word.npos : word.find('=') - 2);
  for (const KnownOption& option : kProgramOptions) {
    if (option.takesValue && name == option.name) return true;
  }
  return name == "version";
}

// A leading "~/" made $HOME/, as a shell would have.
std::string ExpandHome(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (path.compare(0, 2, "~/") != 0 || home == nullptr || *home == '\0') return path;
  return std::string(home) + path.substr(1);
}

// Reads the options of `level` from argv[at] on, giving each to `options`
// by its long name, and the operands to `operands`; `at` ends on the first
// argument left unread (with stopAtOperand, the first operand). "help" is
// given as an option like the others.
std::optional<Failure> ReadOptions(const Level& level, int argc, char** argv, int& at,
                                   std::vector<std::pair<std::string, std::string>>& options,
                                   std::vector<std::string>* operands) {
  auto usage = [&](const std::string& problem) { return UsageFailure(problem, level.command); };
  for (; at < argc; ++at) {
    const std::string word = argv[at];
    const bool dashed = word.size() > 1 && word[0] == '-';
    if (!dashed || (level.exact && word.compare(0, 2, "--") != 0)) {
      if (level.stopAtOperand) return std::nullopt;
      operands->push_back(word);
      continue;
    }
    if (word == "--" && !level.exact) {
      ++at;
      if (level.stopAtOperand) return std::nullopt;
      for (; at < argc; ++at) operands->push_back(argv[at]);
      return std::nullopt;
    }
    if (word[1] != '-') {  // a short option
      if (word == "-h") {
        options.emplace_back("help", "");
      } else if (word == "-V" && level.command == nullptr) {
        options.emplace_back("version", "");
      } else if (IsProgramOption(word)) {
        return usage(word + " goes before the command");
      } else {
        return usage("unknown option " + word + (level.command ? std::string(" for ") + level.command->name : ""));
      }
      if (EndsOptions(options.back().first)) return std::nullopt;
      continue;
    }
    const size_t equals = word.find('=');
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const KnownOption* option = Find(level, name);
    if (option == nullptr) {
      if (level.exact) {
        if (level.stopAtOperand) return std::nullopt;
        operands->push_back(word);
        continue;
      }
      if (level.command != nullptr && IsProgramOption(word)) return usage(word + " goes before the command");
      return usage("unknown option " + word.substr(0, equals) +
                   (level.command ? std::string(" for ") + level.command->name : ""));
    }
    if (!option->takesValue) {
      if (equals != std::string::npos) return usage(word + ": the option takes no value");
      options.emplace_back(option->name, "");
      if (EndsOptions(options.back().first)) return std::nullopt;
      continue;
    }
    // An empty value is none: taken as given, it would quietly mean the default.
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (at + 1 < argc) {
      value = argv[++at];
    }
    if (value.empty()) return usage("--" + std::string(option->name) + " needs a value");
    options.emplace_back(option->name, value);
  }
  return std::nullopt;
}

// Help or version, when the last option read asked for it.
CommandLine::Action Asked(const std::vector<std::pair<std::string, std::string>>& options) {
  if (options.empty() || !EndsOptions(options.back().first)) return CommandLine::Action::kRun;
  return options.back().first == "help" ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
}

}  // namespace

std::optional<Failure> ReadCommandLine(int argc, char** argv, const std::vector<const Command*>& commands,
                                       CommandLine& line) {
  int at = 1;
  std::vector<std::pair<std::string, std::string>> given;
  if (auto failure = ReadOptions({kProgramOptions, nullptr, false, true}, argc, argv, at, given, nullptr)) {
    return failure;
  }
  for (const auto& [name, value] : given) {
    if (name == "library") line.library = ExpandHome(value);
    if (name == "config-dir") line.configDir = ExpandHome(value);
  }
  if ((line.action = Asked(given)) != CommandLine::Action::kRun) return std::nullopt;
  if (at >= argc) return UsageFailure("no command given");
  for (const Command* command : commands) {
    if (std::strcmp(argv[at], command->name) == 0) line.command = command;
  }
  if (line.command == nullptr) return UsageFailure(std::string("unknown command ") + argv[at]);

  std::vector<KnownOption> known = line.command->options;
  known.push_back({"help", false});
  const bool exact = line.command->optionsFirstExact;
  ++at;
  if (auto failure = ReadOptions({known, line.command, exact, exact}, argc, argv, at, line.arguments.options,
                                 &line.arguments.operands)) {
    return failure;
  }
  for (; at < argc; ++at) line.arguments.operands.push_back(argv[at]);
  line.action = Asked(line.arguments.options);
  if (line.action == CommandLine::Action::kRun && !line.command->takesOperands && !line.arguments.operands.empty()) {
    return UsageFailure(std::string(line.command->name) + " takes no arguments", line.command);
  }
  return std::nullopt;
}

}  // namespace corvalith::host
