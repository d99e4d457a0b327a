#include "host/mail/signature_guard.hpp"

#include "host/mail/inserted_signature.hpp"
#include "host/mail/signature_fit.hpp"
#include "host/mail/text_part.hpp"

namespace corvalith::host {

namespace {

GuardDecision SendOriginal(std::string why) {
  GuardDecision decision;
  decision.warning = std::move(why);
  return decision;
}

// The message with the edits made, written as the plug-in writes: every
// line feed that is not already in a pair made CR LF. Edits start and end
// at line starts or before a line end, so no pair is split between pieces.
std::string ApplyEdits(std::string_view message, const std::vector<Edit>& edits) {
  std::string out;
  size_t at = 0;
  for (const Edit& edit : edits) {
    out += InWrittenForm(message.substr(at, edit.span.start - at));
    out += InWrittenForm(edit.text);
    at = edit.span.end;
  }
  out += InWrittenForm(message.substr(at));
  return out;
}

}  // namespace

GuardDecision GuardSignature(std::string_view original, std::string_view translated) {
  if (original.empty()) return SendOriginal("the message is empty");
  InsertedSignature inserted = FindInsertedSignature(original, translated);
  if (!inserted.found) return SendOriginal(inserted.why);
  if (inserted.text.empty()) return SendOriginal("the signature is empty");

  TextPart part = FindTextPart(original);
  if (!part.found) return SendOriginal(part.why);
  if (inserted.insertionPoint != part.body.end) {
    return SendOriginal("the plug-in would put the signature elsewhere than at the end of the first text/plain part");
  }

  SignatureFit fit = FitSignature(original, part, inserted.text);
  if (!fit.fits) return SendOriginal(fit.why);
  GuardDecision decision;
  if (fit.asThePluginDid) {
    decision.action = GuardAction::kSendTranslated;
  } else {
    decision.action = GuardAction::kSendRewritten;
    decision.rewritten = ApplyEdits(original, fit.edits);
  }
  return decision;
}

std::string_view MessageToSend(const GuardDecision& decision, std::string_view original, std::string_view translated) {
  switch (decision.action) {
    case GuardAction::kSendTranslated:
      return translated;
    case GuardAction::kSendRewritten:
      return decision.rewritten;
    case GuardAction::kSendOriginal:
      break;
  }
  return original;
}

}  // namespace corvalith::host
