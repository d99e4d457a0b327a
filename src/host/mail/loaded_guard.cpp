/*
 * Loads the guard module at run time and turns its C results into GuardDecision values. Load finds
 * the entry point, agrees on a version and keeps the function table; Decide calls through that
 * table, so it needs a Load that succeeded. What the module allocates is copied into C++ strings
 * and then handed back to it.
 */
#include "host/mail/loaded_guard.hpp"

#include "host/os/os.hpp"
#include "host/session/plugin_library.hpp"

namespace corvalith::host {

bool LoadedGuard::Load(std::string& why) {
  const std::string path = OwnLibraryPath(CORVALITH_GUARD_MODULE_FILE);
  std::string loaderWhy;
  // Never closed: GMime's types stay registered in GLib for the life of
  // the process, which soon becomes PROGRAM anyway.
  void* module = os::OpenLibrary(path, loaderWhy);
  if (module == nullptr) {
    why = "cannot load the MIME guard: " + loaderWhy;
    return false;
  }
  auto entry = reinterpret_cast<corvalith_guard_module_entry>(os::FindSymbol(module, CORVALITH_GUARD_MODULE_ENTRY));
  corvalith_guard_functions functions{};
  if (entry == nullptr || entry(CORVALITH_GUARD_MODULE_VERSION, &functions) != 0 || functions.decide == nullptr ||
      functions.free_decision == nullptr) {
    why = path + " is not the MIME guard of this corvalith-host";
    return false;
  }
  // Stored only after the checks pass, so a refused module leaves loaded() as it was.
  functions_ = functions;
  return true;
}

bool LoadedGuard::Decide(std::string_view original, std::string_view translated, GuardDecision& decision,
                         std::string& why) const {
  corvalith_guard_decision made{};
  if (functions_.decide(original.data(), original.size(), translated.data(), translated.size(), &made) != 0) {
    why = "the MIME guard failed";
    return false;
  }
  bool known = true;
  switch (made.action) {
    case CORVALITH_GUARD_SEND_TRANSLATED:
      decision.action = GuardAction::kSendTranslated;
      break;
    case CORVALITH_GUARD_SEND_REWRITTEN:
      decision.action = GuardAction::kSendRewritten;
      // Copied by size, since a NUL in the message would end a C string early.
      decision.rewritten.assign(made.rewritten, made.rewritten_size);
      break;
    case CORVALITH_GUARD_SEND_ORIGINAL:
      decision.action = GuardAction::kSendOriginal;
      decision.warning = made.warning;
      break;
    default:
      known = false;
      why = "the MIME guard gave a decision this corvalith-host does not know";
  }
  // Reached for an unknown action too; `decision` holds its own copies by now.
  functions_.free_decision(&made);
  return known;
}

}  // namespace corvalith::host
