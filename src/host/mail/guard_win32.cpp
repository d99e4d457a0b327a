// The sendmail command on Windows, where there is no sendmail to become
// (os::FindProgram fails before anything is read) and no GMime: the guard
// and the warning log it would call, as stand-ins that never sign.
#include "host/mail/signature_guard.hpp"
#include "host/mail/warning_log.hpp"

namespace corvalith::host {

GuardDecision GuardSignature(std::string_view, std::string_view) {
  GuardDecision decision;
  decision.warning = "the MIME guard is not built for Windows";
  return decision;
}

void LogWarning(std::string_view) {}

}  // namespace corvalith::host
