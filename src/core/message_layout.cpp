#include "core/message_layout.hpp"

#include <string>

#include "core/byte_scan.hpp"
#include "core/line_ends.hpp"
#include "core/text_search.hpp"

namespace corvalith {

namespace {

constexpr std::string_view kBoundaryOpener = "boundary=\"";
constexpr std::string_view kPlainTextHeader = "Content-Type: text/plain";
constexpr size_t npos = std::string_view::npos;

// The value's length as text mode reads it: a CR LF pair is one character.
size_t TextLength(std::string_view value) {
  size_t length = value.size();
  for (size_t at = 0; (at = FindByte(value, at, '\n')) != npos; ++at) {
    if (line_ends::EndsPair(value, at)) --length;
  }
  return length;
}

// The first boundary delimiter from `from` on. It need not start a line and
// may be the start of a longer string (the closing delimiter, a longer
// boundary). A value without CR or LF reads the same in the file's form and
// as text, so the bytes are searched as they stand; one that holds either
// is searched for as text.
size_t FindDelimiter(std::string_view message, std::string_view value, size_t from) {
  if (value.find_first_of("\r\n") == npos) return FindText(message, "--" + std::string(value), from);
  return FindTextAsRead(message, "--" + line_ends::AsText(value), from);
}

}  // namespace

Layout PlanLayout(std::string_view message) {
  // The opener ends in a double quote, which is rare in mail text and absent
  // from base64: the search's scan stops at little else.
  size_t opener = FindText(message, kBoundaryOpener, 0);
  if (opener == npos) return {LayoutKind::kPlain};

  // The value runs to the next double quote; nothing in it is unescaped, and
  // it may be empty or hold line feeds.
  size_t valueStart = opener + kBoundaryOpener.size();
  size_t quote = FindByte(message, valueStart, '"');
  if (quote == npos) return {LayoutKind::kUnclosedBoundary};
  std::string_view value = message.substr(valueStart, quote - valueStart);
  if (TextLength(value) > kMaxBoundaryValue) return {LayoutKind::kBoundaryTooLong};

  // Not limited to the first part: the first such text anywhere from the
  // value on, nested parts and body text included.
  size_t header = FindText(message, kPlainTextHeader, valueStart);
  if (header == npos) return {LayoutKind::kNoPlainTextHeader};
  size_t lineEnd = FindByte(message, header, '\n');
  if (lineEnd == npos) return {LayoutKind::kNoHeaderLineEnd};
  // The delimiter begins with '-', so it begins after the line feed, which
  // may be the end of a pair.
  size_t found = FindDelimiter(message, value, lineEnd + 1);
  if (found == npos) return {LayoutKind::kNoDelimiter};

  // The delimiter starts with '-', so found > lineEnd and a character stands
  // before it. In a well-formed message it is the line feed ending the
  // part's last body line, which MIME counts as part of the delimiter line:
  // it is dropped, and the layout writes line breaks of its own.
  size_t cut = found - 1;
  if (cut > 0 && line_ends::IsPairAt(message, cut - 1)) --cut;
  return {LayoutKind::kMultipart, cut, found};
}

}  // namespace corvalith
