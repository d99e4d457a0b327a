// The exit statuses a script can test, listed once: the help text prints
// this table.
#pragma once

#include <vector>

namespace corvalith::host {

enum ExitStatus {
  kExitOk = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  kExitCannotLoad = 3,
  kExitMissingEntry = 4,
  kExitHostFile = 6,
  kExitListProblems = 7,
  kExitTranslateFailed = 11,
  kExitTranslateFileError = 15,
};

struct ExitStatusMeaning {
  int status;
  const char* meaning;
};

// Every exit status with its meaning, in the order the help text lists them.
const std::vector<ExitStatusMeaning>& ExitStatusMeanings();

}  // namespace corvalith::host
