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
    const std::string here = os.CurrentDirectory();
    // A relative name ("cfg") means another directory, or none, from inside
    // the one it named: the settings are then found by the full path. One
    // that names this directory from here too (an absolute one, ".") is
    // kept as the host spelled it, as the dialog will spell it.
    if (!here.empty() && !(os.ChangeDirectory(configDirectory) && os.CurrentDirectory() == here)) {
      base = here;
      os.ChangeDirectory(here);
    }
    // Back by the full path: ".." out of a linked sub-directory would land
    // in the parent of the link's target.
    if (os.ChangeDirectory(kSignatureDirName)) {
      if (here.empty() || !os.ChangeDirectory(here)) os.ChangeDirectory("..");
    } else {
      os.MakeDirectory(kSignatureDirName);
    }
  }
  ReadSettings(base + "\\" + kSignatureDirName);
  configDir = configDirectory != nullptr ? configDirectory : "";
}

}  // namespace corvalith
