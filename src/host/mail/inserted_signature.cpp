#include "host/mail/inserted_signature.hpp"

#include <cstring>

#include "core/line_ends.hpp"
#include "core/message_layout.hpp"

namespace corvalith::host {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

InsertedSignature NotFound(std::string why) {
  InsertedSignature none;
  none.why = std::move(why);
  return none;
}

// Calls `piece` with each run of `text` that is written as it stands, and
// `lineFeed` for each LF that needs a CR of its own. memchr finds the line
// feeds a word or a vector at a time: a large message is not taken a byte
// at a time.
template <typename Piece, typename LineFeed>
bool ForEachWrittenPiece(std::string_view text, Piece piece, LineFeed lineFeed) {
  size_t from = 0;  // where the run not yet handed on starts
  size_t search = 0;
  for (;;) {
    const void* found = std::memchr(text.data() + search, '\n', text.size() - search);
    if (found == nullptr) return piece(text.substr(from));
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    search = lf + 1;
    if (line_ends::EndsPair(text, lf)) continue;
    if (!piece(text.substr(from, lf - from)) || !lineFeed()) return false;
    from = lf;  // the LF itself begins the next run, after its CR
  }
}

// Where the written form of `text` ends in `out`, when `out` holds it from
// `at`; npos when it does not. Compared where it stands, without a copy.
size_t MatchWrittenForm(std::string_view text, std::string_view out, size_t at) {
  const bool matched = ForEachWrittenPiece(
      text,
      [&](std::string_view piece) {
        if (out.substr(at, piece.size()) != piece) return false;
        at += piece.size();
        return true;
      },
      [&] {
        if (at >= out.size() || out[at] != '\r') return false;
        ++at;
        return true;
      });
  return matched ? at : std::string_view::npos;
}

// The size of the written form of `text`.
size_t WrittenSize(std::string_view text) {
  size_t size = 0;
  ForEachWrittenPiece(
      text,
      [&](std::string_view piece) {
        size += piece.size();
        return true;
      },
      [&] {
        ++size;
        return true;
      });
  return size;
}

}  // namespace

std::string InWrittenForm(std::string_view text) {
  std::string written;
  written.reserve(WrittenSize(text));
  ForEachWrittenPiece(
      text,
      [&](std::string_view piece) {
        written += piece;
        return true;
      },
      [&] {
        written += '\r';
        return true;
      });
  return written;
}

InsertedSignature FindInsertedSignature(std::string_view message, std::string_view translated) {
  // The layout is planned again on the same bytes, by the plug-in's own
  // planner, so the pieces around the signature are known before looking.
  const Layout layout = PlanLayout(message);
  if (!IsWellFormed(layout.kind)) return NotFound("the plug-in cannot lay this message out");
  const bool plain = layout.kind == LayoutKind::kPlain;
  const char* const kNotTheLayout = "the plug-in's output is not the message with a signature added";
  // Before the signature: the head in written form and a line break;
  // after it, in the multipart layout, a line break and the rest. Both are
  // compared where they stand in the output, without a copy of either.
  size_t start = MatchWrittenForm(message.substr(0, plain ? message.size() : layout.headEnd), translated, 0);
  if (start == std::string_view::npos || translated.substr(start, kLineBreak.size()) != kLineBreak) {
    return NotFound(kNotTheLayout);
  }
  start += kLineBreak.size();
  size_t end = translated.size();
  if (!plain) {
    const std::string_view rest = message.substr(layout.restStart);
    const size_t afterSize = kLineBreak.size() + WrittenSize(rest);
    if (end - start < afterSize) return NotFound(kNotTheLayout);
    end -= afterSize;
    if (translated.substr(end, kLineBreak.size()) != kLineBreak ||
        MatchWrittenForm(rest, translated, end + kLineBreak.size()) != translated.size()) {
      return NotFound(kNotTheLayout);
    }
  }
  std::string_view written = translated.substr(start, end - start);

  InsertedSignature inserted;
  inserted.insertionPoint = plain ? message.size() : layout.headEnd;
  for (size_t at = 0; at < written.size(); ++at) {
    if (written[at] == '\n') {
      // Every line feed the plug-in writes stands in a pair; a lone one was
      // not written by it.
      if (!line_ends::EndsPair(written, at)) return NotFound(kNotTheLayout);
      inserted.text.back() = '\n';
      continue;
    }
    inserted.text += written[at];
  }
  inserted.found = true;
  return inserted;
}

}  // namespace corvalith::host
