/*
 * Builds the failures that commands pass back, each an exit status with a finished message, and
 * prints them to standard error.
 */
#include "host/cli/failure.hpp"

#include <cstdio>

#include "host/os/os.hpp"

namespace corvalith::host {

// With check's empty synopsis the usage ends at "[OPTIONS] check", without a trailing space. The
// synopsis is dereferenced, so a command without one needs "" and not null.
Failure UsageFailure(const std::string& problem, const Command* command) {
  std::string usage = command == nullptr ? std::string("COMMAND [ARGS] (try --help)") : command->name;
  if (command != nullptr && *command->synopsis != '\0') usage += std::string(" ") + command->synopsis;
  return {kExitUsage, problem + "; usage: corvalith-host [OPTIONS] " + usage};
}

Failure FileFailure(const std::string& what) { return {kExitHostFile, what}; }

Failure FileFailure(const std::string& what, std::error_code cause) {
  return {kExitHostFile, what + ": " + cause.message()};
}

std::string TemporaryFileName() { return "a temporary file in " + os::TemporaryDirectory(); }

std::optional<Failure> OpenScratch(os::NamelessFile& file) {
  // An error code of zero means success and tests as false.
  const std::error_code cause = file.OpenNamelessFileIn(os::TemporaryDirectory());
  if (!cause) return std::nullopt;
  return FileFailure("cannot make " + TemporaryFileName(), cause);
}

// Handing the status back lets a command end with `return Report(*failure)`.
int Report(const Failure& failure) {
  std::fprintf(stderr, "corvalith-host: %s\n", failure.what.c_str());
  return failure.status;
}

void Warn(const std::string& what) { std::fprintf(stderr, "corvalith-host: warning: %s\n", what.c_str()); }

}  // namespace corvalith::host
