#include "host/mail/inserted_signature.hpp"

#include "core/line_ends.hpp"
#include "core/message_layout.hpp"

namespace corvalith::host {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

InsertedSignature NotFound(std::string why) {
  InsertedSignature none;
  none.why = std::move(why);
  return none;
}

}  // namespace

std::string InWrittenForm(std::string_view text) {
  std::string written;
  written.reserve(text.size() + text.size() / 32);
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' && !line_ends::EndsPair(text, at)) written += '\r';
    written += text[at];
  }
  return written;
}

InsertedSignature FindInsertedSignature(std::string_view message, std::string_view translated) {
  // The layout is planned again on the same bytes, by the plug-in's own
  // planner, so the pieces around the signature are known before looking.
  const Layout layout = PlanLayout(message);
  if (!IsWellFormed(layout.kind)) return NotFound("the plug-in cannot lay this message out");
  const bool plain = layout.kind == LayoutKind::kPlain;
  const std::string before =
      InWrittenForm(message.substr(0, plain ? message.size() : layout.headEnd)) + std::string(kLineBreak);
  const std::string after =
      plain ? std::string() : std::string(kLineBreak) + InWrittenForm(message.substr(layout.restStart));
  if (translated.size() < before.size() + after.size() || !StartsWith(translated, before) ||
      !EndsWith(translated, after)) {
    return NotFound("the plug-in's output is not the message with a signature added");
  }
  std::string_view written = translated.substr(before.size(), translated.size() - before.size() - after.size());

  InsertedSignature inserted;
  inserted.insertionPoint = plain ? message.size() : layout.headEnd;
  for (size_t at = 0; at < written.size(); ++at) {
    if (written[at] == '\n') {
      // Every line feed the plug-in writes stands in a pair; a lone one was
      // not written by it.
      if (!line_ends::EndsPair(written, at))
        return NotFound("the plug-in's output is not the message with a signature added");
      inserted.text.back() = '\n';
      continue;
    }
    inserted.text += written[at];
  }
  inserted.found = true;
  return inserted;
}

}  // namespace corvalith::host
