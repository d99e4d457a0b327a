#include "core/startup.hpp"

#include <string>

#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "platform/platform.hpp"

namespace corvalith {

namespace {
constexpr const char kSubDirectory[] = "Corvalith";
}

void StartUp(const char* configDirectory) {
  platform::Platform& os = platform::CurrentPlatform();
  bool entered = configDirectory != nullptr && os.ChangeDirectory(configDirectory);
  std::string base = entered ? std::string(configDirectory) : os.SystemDirectory();
  if (entered) {
    if (os.ChangeDirectory(kSubDirectory)) {
      // Back by the path: ".." out of a symbolic link would land in the
      // parent of the link's target.
      if (!os.ChangeDirectory(configDirectory)) os.ChangeDirectory("..");
    } else {
      os.MakeDirectory(kSubDirectory);
    }
  }
  ReadSettings(base + "\\" + kSubDirectory);
  configDir = configDirectory != nullptr ? configDirectory : "";
}

}  // namespace corvalith
