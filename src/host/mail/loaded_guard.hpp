// The MIME guard (signature_guard.hpp) as the sendmail command reaches it:
// in its module (guard_module.h), which only this command loads, so that
// no other command pays for GMime at start-up.
//
//   LoadedGuard guard;
//   if (!guard.Load(why)) ...send the mail unchanged, warning `why`
//   GuardDecision decision;
//   if (!guard.Decide(original, translated, decision, why)) ...the same
//
// The module is found as the plug-in is (OwnLibraryPath): beside the
// program, or in lib/corvalith when installed.
#pragma once

#include <string>
#include <string_view>

#include "host/mail/guard_module.h"
#include "host/mail/signature_guard.hpp"

namespace corvalith::host {

class LoadedGuard {
 public:
  // Loads the module; false with why not, in one line.
  bool Load(std::string& why);
  // Whether Load has succeeded.
  bool loaded() const { return functions_.decide != nullptr; }
  // GuardSignature through the module; false with why when it failed.
  bool Decide(std::string_view original, std::string_view translated, GuardDecision& decision, std::string& why) const;

 private:
  corvalith_guard_functions functions_{};
};

}  // namespace corvalith::host
