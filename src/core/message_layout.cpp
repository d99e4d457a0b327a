#include "core/message_layout.hpp"

#include <string>

namespace corvalith {

namespace {

constexpr std::string_view kBoundaryOpener = "boundary=\"";
constexpr std::string_view kPlainTextHeader = "Content-Type: text/plain";
constexpr size_t npos = std::string_view::npos;

bool IsPairAt(std::string_view text, size_t at) {
  return at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n';
}

// The first boundary opener. It ends in a double quote, which is rare in
// mail text and absent from base64, so the quotes are looked for and what
// precedes each is checked: far fewer stops than at every 'b'.
size_t FindOpener(std::string_view message) {
  for (size_t quote = kBoundaryOpener.size() - 1; (quote = message.find('"', quote)) != npos; ++quote) {
    size_t start = quote + 1 - kBoundaryOpener.size();
    if (message.compare(start, kBoundaryOpener.size(), kBoundaryOpener) == 0) return start;
  }
  return npos;
}

// The value's length as text mode reads it: a CR LF pair is one character.
size_t TextLength(std::string_view value) {
  size_t length = value.size();
  for (size_t at = 0; (at = value.find("\r\n", at)) != npos; at += 2) --length;
  return length;
}

std::string AsText(std::string_view value) {
  std::string text;
  for (size_t at = 0; at < value.size(); ++at) {
    if (!IsPairAt(value, at)) text += value[at];
  }
  return text;
}

// Whether the message, read as text from `at`, begins with `text`.
bool ReadsAs(std::string_view message, size_t at, std::string_view text) {
  for (char wanted : text) {
    if (at >= message.size()) return false;
    char c = IsPairAt(message, at) ? '\n' : message[at];
    at += IsPairAt(message, at) ? 2 : 1;
    if (c != wanted) return false;
  }
  return true;
}

// The first boundary delimiter from `from` on. It need not start a line and
// may be the start of a longer string (the closing delimiter, a longer
// boundary). A value without CR or LF reads the same in the file's form and
// as text, so a plain search finds it; one that holds either is compared as
// text, character by character.
size_t FindDelimiter(std::string_view message, std::string_view value, size_t from) {
  if (value.find_first_of("\r\n") == npos) return message.find("--" + std::string(value), from);
  const std::string delimiter = "--" + AsText(value);
  for (size_t at = from; (at = message.find("--", at)) != npos; ++at) {
    if (ReadsAs(message, at, delimiter)) return at;
  }
  return npos;
}

}  // namespace

Layout PlanLayout(std::string_view message) {
  size_t opener = FindOpener(message);
  if (opener == npos) return {LayoutKind::kPlain};

  // The value runs to the next double quote; nothing in it is unescaped, and
  // it may be empty or hold line feeds.
  size_t valueStart = opener + kBoundaryOpener.size();
  size_t quote = message.find('"', valueStart);
  if (quote == npos) return {LayoutKind::kUnclosedBoundary};
  std::string_view value = message.substr(valueStart, quote - valueStart);
  if (TextLength(value) > kMaxBoundaryValue) return {LayoutKind::kBoundaryTooLong};

  // Not limited to the first part: the first such text anywhere from the
  // value on, nested parts and body text included.
  size_t header = message.find(kPlainTextHeader, valueStart);
  if (header == npos) return {LayoutKind::kNoPlainTextHeader};
  size_t lineEnd = message.find('\n', header);
  if (lineEnd == npos) return {LayoutKind::kNoHeaderLineEnd};
  size_t found = FindDelimiter(message, value, lineEnd);
  if (found == npos) return {LayoutKind::kNoDelimiter};

  // The delimiter starts with '-', so found > lineEnd and a character stands
  // before it. In a well-formed message it is the line feed ending the
  // part's last body line, which MIME counts as part of the delimiter line:
  // it is dropped, and the layout writes line breaks of its own.
  size_t cut = found - 1;
  if (cut > 0 && IsPairAt(message, cut - 1)) --cut;
  return {LayoutKind::kMultipart, cut, found};
}

}  // namespace corvalith
