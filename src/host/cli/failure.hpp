// How corvalith-host fails: one type, made here, said by one function, on
// one line of standard error that begins with the program's name.
#pragma once

#include <optional>
#include <string>
#include <system_error>

#include "host/cli/command.hpp"
#include "host/cli/exit_status.hpp"
#include "host/os/os.hpp"

namespace corvalith::host {

struct Failure {
  int status;        // the exit status it ends with
  std::string what;  // the line, without the program's name
};

// A bad command line: the problem, with the usage of `command` (or of the
// program when null); kExitUsage.
Failure UsageFailure(const std::string& problem, const Command* command = nullptr);

// A file or directory that failed the host, named with the cause; kExitHostFile.
Failure FileFailure(const std::string& what);
Failure FileFailure(const std::string& what, std::error_code cause);

// "a temporary file in DIR": how a failure names the run's scratch files,
// whose own paths (/proc/self/fd/N) would tell the user nothing.
std::string TemporaryFileName();
// Opens `file` as a scratch file in the temporary directory; when none can
// be made, "cannot make a temporary file in DIR: cause" (kExitHostFile).
std::optional<Failure> OpenScratch(os::NamelessFile& file);

// Says `failure` and gives its exit status.
int Report(const Failure& failure);

// Says a problem the run goes on after.
void Warn(const std::string& what);

}  // namespace corvalith::host
