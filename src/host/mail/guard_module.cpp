// The MIME guard's side of the door in guard_module.h: GuardSignature,
// with its decision copied into memory of the module's own.
#include "host/mail/guard_module.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "host/mail/signature_guard.hpp"

namespace {

using corvalith::host::GuardAction;
using corvalith::host::GuardDecision;

// `bytes` in a block of their own, NUL-ended, for free_decision to free.
char* CopyOut(std::string_view bytes) {
  char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = '\0';
  return copy;
}

void FreeDecision(corvalith_guard_decision* decision) {
  std::free(decision->rewritten);
  std::free(decision->warning);
  *decision = corvalith_guard_decision{};
}

int Decide(const char* original, size_t originalSize, const char* translated, size_t translatedSize,
           corvalith_guard_decision* decision) {
  *decision = corvalith_guard_decision{};
  // Nothing may be thrown through C: a guard that fails says so, and the
  // host sends the mail as it came.
  try {
    GuardDecision made = corvalith::host::GuardSignature({original, originalSize}, {translated, translatedSize});
    switch (made.action) {
      case GuardAction::kSendTranslated:
        decision->action = CORVALITH_GUARD_SEND_TRANSLATED;
        break;
      case GuardAction::kSendRewritten:
        decision->action = CORVALITH_GUARD_SEND_REWRITTEN;
        decision->rewritten = CopyOut(made.rewritten);
        decision->rewritten_size = made.rewritten.size();
        break;
      case GuardAction::kSendOriginal:
        decision->action = CORVALITH_GUARD_SEND_ORIGINAL;
        decision->warning = CopyOut(made.warning);
        break;
    }
    return 0;
  } catch (...) {
    FreeDecision(decision);
    return 1;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int corvalith_guard_module(uint32_t version,
                                                                             corvalith_guard_functions* functions) {
  if (version != CORVALITH_GUARD_MODULE_VERSION) return 1;
  functions->decide = Decide;
  functions->free_decision = FreeDecision;
  return 0;
}
