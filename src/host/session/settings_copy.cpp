#include "host/session/settings_copy.hpp"

#include <utility>

#include "core/settings.hpp"
#include "core/signature_directory.hpp"
#include "core/whole_file.hpp"

namespace corvalith::host {

std::string SettingsFileOf(const std::string& configDir) { return SettingsPath(configDir + "\\" + kSignatureDirName); }

std::optional<std::string> FileBytes(const std::string& path) {
  WholeFile file = ReadWholeFile(path);
  if (file.error != ReadError::kNone) return std::nullopt;
  return std::move(file.bytes);
}

QuietMessages::QuietMessages() { platform::SetPlatform(this); }

// Restores the native platform, not the one current before, so two of these must not overlap.
QuietMessages::~QuietMessages() { platform::SetPlatform(nullptr); }

void QuietMessages::ShowMessage(const char*) {}

}  // namespace corvalith::host
