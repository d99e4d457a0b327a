/*
 * Holds the one table that pairs each exit status with its wording, built on the first call and
 * then handed out by reference.
 */
#include "host/cli/exit_status.hpp"

namespace corvalith::host {

const std::vector<ExitStatusMeaning>& ExitStatusMeanings() {
  // PrintHelp puts six columns before a meaning (two spaces, a two-column number, two spaces), so
  // a text that runs on to a second line must bring its own six spaces.
  static const std::vector<ExitStatusMeaning> meanings = {
      {kExitOk, "done"},
      {kExitFailed, "the plug-in reported a failure"},
      {kExitUsage, "bad command line (IN and OUT the same file included)"},
      {kExitCannotLoad, "the library did not load"},
      {kExitMissingEntry, "the library lacks an entry point"},
      {kExitHostFile,
       "a file or directory failed the host (IN, OUT, --config-dir, standard\n"
       "      input or output, a temporary file), or PROGRAM did not start"},
      {kExitListProblems, "check found a problem with the signature list"},
      {kExitTranslateFailed, "the translation failed (result 1)"},
      {kExitTranslateFileError, "a file did not open for the plug-in (result 5)"},
  };
  return meanings;
}

}  // namespace corvalith::host
