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
    // kept as the host spelled it, as the dialog will spell it. A name that
    // is the current directory's own full path, as a host's nearly always
    // is, names it from anywhere and needs no second try.
    if (!here.empty() && here != configDirectory &&
        !(os.ChangeDirectory(configDirectory) && os.CurrentDirectory() == here)) {
      base = here;
      os.ChangeDirectory(here);
    }
    // Whether the sub-directory is there is asked, not tried by entering it:
    // the current directory never leaves the configuration directory, not
    // for a moment, and no way back out of a sub-directory that is a link
    // elsewhere can go astray.
    if (!os.IsDirectory(kSignatureDirName)) os.MakeDirectory(kSignatureDirName);
  }
  ReadSettings(base + "\\" + kSignatureDirName);
  configDir = configDirectory != nullptr ? configDirectory : "";
}

}  // namespace corvalith
