// The sendmail command on Windows, where there is no sendmail to become
// (os::FindProgram fails before anything is read) and no GMime: the guard's
// loader and the warning log it would call, as stand-ins that never sign.
#include "host/mail/loaded_guard.hpp"
#include "host/mail/warning_log.hpp"

namespace corvalith::host {

bool LoadedGuard::Load(std::string& why) {
  why = "the MIME guard is not built for Windows";
  return false;
}

bool LoadedGuard::Decide(std::string_view, std::string_view, GuardDecision&, std::string& why) const {
  why = "the MIME guard is not built for Windows";
  return false;
}

void LogWarning(std::string_view) {}

}  // namespace corvalith::host
