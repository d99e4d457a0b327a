// Where the signature goes in a message: the plain layout (at the end) or the
// multipart layout (before the boundary delimiter line that follows the first
// "Content-Type: text/plain" header after the boundary parameter).
//
// The message is taken as the file holds it, by length, and read by the
// line-end rule (line_ends.hpp): a CR LF pair counts as one line feed. A NUL
// byte is a character like any other, so every byte reaches the output.
// Every search is linear in the message's length (text_search.hpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace corvalith {

enum class LayoutKind {
  kPlain,      // no boundary opener: the message, a line break, the signature
  kMultipart,  // head, line break, signature, line break, rest
  // The malformed multipart messages; each ends the translation with result 1.
  kNoPlainTextHeader,  // no "Content-Type: text/plain" after the boundary parameter
  kNoHeaderLineEnd,    // no line feed after that text
  kNoDelimiter,        // no boundary delimiter after that line
  // Beyond what a boundary value may be: replied to as the malformed
  // messages above are, with 1.
  kUnclosedBoundary,  // no double quote closes the boundary value
  kBoundaryTooLong,   // a boundary value of more than kMaxBoundaryValue characters
};

// The delimiter, "--" and the value, fits 1023 characters (a 1024-byte
// buffer with its NUL).
constexpr size_t kMaxBoundaryValue = 1021;

struct Layout {
  LayoutKind kind = LayoutKind::kPlain;
  // Multipart only, as offsets into the message: the head is [0, headEnd);
  // the character just before the delimiter, [headEnd, restStart), is dropped
  // (a CR LF pair when the file holds one there); the rest is [restStart, end).
  size_t headEnd = 0;
  size_t restStart = 0;
};

// True for the two layouts that are written; false for the malformed
// messages, each replied to with 1.
inline bool IsWellFormed(LayoutKind kind) { return kind == LayoutKind::kPlain || kind == LayoutKind::kMultipart; }

// Plans the layout of `message`. Searches are case-sensitive and cover the
// whole text, header and body alike.
Layout PlanLayout(std::string_view message);

}  // namespace corvalith
