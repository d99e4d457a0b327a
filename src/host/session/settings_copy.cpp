#include "host/session/settings_copy.hpp"

#include "core/safe_save.hpp"
#include "core/settings.hpp"
#include "core/signature_directory.hpp"

namespace corvalith::host {

std::string SettingsFileOf(const std::string& configDir) { return SettingsPath(configDir + "\\" + kSignatureDirName); }

std::optional<std::string> FileBytes(const std::string& path, platform::OpenError* error) {
  std::string bytes;
  if (ReadWholeFile(path, bytes)) {
    if (error != nullptr) *error = platform::OpenError::kNone;
    return bytes;
  }
  // Why it did not open, for the one who reports it.
  if (error != nullptr) {
    platform::CurrentPlatform().Open(path, platform::OpenMode::kReadExisting, error);
    if (*error == platform::OpenError::kNone) *error = platform::OpenError::kOther;
  }
  return std::nullopt;
}

QuietMessages::QuietMessages() { platform::SetPlatform(this); }

QuietMessages::~QuietMessages() { platform::SetPlatform(nullptr); }

void QuietMessages::ShowMessage(const char*) { ++shown_; }

}  // namespace corvalith::host
