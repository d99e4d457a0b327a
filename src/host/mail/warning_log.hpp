// A log of the warnings that the sendmail command gives, for the user whose
// mail client shows none of its standard error: one dated line each, in
// $XDG_STATE_HOME/corvalith/corvalith.log (~/.local/state/corvalith/ when
// XDG_STATE_HOME is unset, empty or relative, as the XDG rules say).
//
// For the sendmail command, beside each warning it prints:
//
//   LogWarning("the message is empty; the message goes out without a signature");
//
// The log never stops a mail: every failure to write it is swallowed.
// It is kept short: once the file reaches kWarningLogLimit bytes it becomes
// corvalith.log.1 (replacing the one before) and a new file is started.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace corvalith::host {

constexpr size_t kWarningLogLimit = 64 * 1024;

// The log's path from the two variables' values (either may be null); empty
// when neither gives an absolute directory.
std::string WarningLogPath(const char* xdgStateHome, const char* home);

// Appends "<local time> <text>" as one line to the log at `path`, making its
// directories (0700) and rotating it at `limit` bytes; line ends in `text`
// become spaces. False when it could not be written, which callers need
// not act on.
bool AppendWarning(const std::string& path, std::string_view text, std::time_t now, size_t limit = kWarningLogLimit);

// AppendWarning at the path of this process's environment, now.
void LogWarning(std::string_view text);

}  // namespace corvalith::host
