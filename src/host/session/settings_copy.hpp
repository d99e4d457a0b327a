// The host's own copy of the plug-in's core, for what a host that starts a
// process per mail must know of the settings itself: the same reader,
// writer and lock as the plug-in's, over the same file.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace corvalith::host {

// The settings file under a configuration directory, as start-up names it.
std::string SettingsFileOf(const std::string& configDir);

// Every byte of the file at `path` (a path as the core composes it), read
// by the core's own reader; none when it is missing or cannot be read.
std::optional<std::string> FileBytes(const std::string& path);

// While it lives, the core's message boxes are not shown: what the host
// reads for itself, the plug-in's start-up has already told the user, or
// the host tells in words of its own (ParseSettings counts them).
class QuietMessages final : public platform::Platform {
 public:
  QuietMessages();
  ~QuietMessages() override;
  QuietMessages(const QuietMessages&) = delete;
  QuietMessages& operator=(const QuietMessages&) = delete;

  void ShowMessage(const char* text) override;
};

}  // namespace corvalith::host
