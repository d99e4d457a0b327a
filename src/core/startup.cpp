#include "core/startup.hpp"

#include <string>

#include "core/settings.hpp"
#include "core/signature_directory.hpp"
#include "core/signature_list.hpp"
#include "platform/platform.hpp"

namespace corvalith {

void StartUp(const char* configDirectory) {
  platform::Platform& os = platform::CurrentPlatform();
  bool entered = configDirectory != nullptr && os.ChangeDirectory(configDirectory);
  std::string base = entered ? std::string(configDirectory) : os.SystemDirectory();
  if (entered) {
    if (os.ChangeDirectory(kSignatureDirName)) {
      // Back by the path: ".." out of a symbolic link would land in the
      // parent of the link's target.
      if (!os.ChangeDirectory(configDirectory)) os.ChangeDirectory("..");
    } else {
      os.MakeDirectory(kSignatureDirName);
    }
  }
  ReadSettings(base + "\\" + kSignatureDirName);
  configDir = configDirectory != nullptr ? configDirectory : "";
}

}  // namespace corvalith
