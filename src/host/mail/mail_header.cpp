/*
 * Pulls the header off the front of a message stream, then looks in that text for a sealed
 * multipart type. The scan joins folded lines into whole fields and hands them to a callback,
 * which ends the walk by returning true.
 */
#include "host/mail/mail_header.hpp"

#include <cctype>

namespace corvalith::host {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // A negative char passed to tolower is undefined behaviour, hence the cast.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The header's fields, each with its continuation lines joined on.
template <typename Visit>
void ForEachField(std::string_view header, Visit visit) {
  std::string field;
  while (!header.empty()) {
    size_t end = header.find('\n');
    std::string_view line = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && IsBlank(line[0])) {
      field += line;
      continue;
    }
    // A field is complete only when a line that doesn't continue it arrives, so the last one is
    // visited after the loop.
    if (!field.empty() && visit(field)) return;
    field = line;
  }
  if (!field.empty()) visit(field);
}

}  // namespace

std::string ReadHeaderBlock(std::FILE* in) {
  std::string header;
  std::string line;
  int c;
  while ((c = std::fgetc(in)) != EOF) {
    line += static_cast<char>(c);
    if (c != '\n') continue;
    header += line;
    if (line == "\n" || line == "\r\n") break;
    line.clear();
  }
  // At end of input, `line` holds an unterminated rest; after the break it was already added.
  if (c == EOF) header += line;
  return header;
}

bool IsSignedOrEncrypted(std::string_view header) {
  bool sealed = false;
  ForEachField(header, [&](const std::string& field) {
    size_t colon = field.find(':');
    if (colon == std::string::npos || Lower(field.substr(0, colon)) != "content-type") return false;
    size_t start = colon + 1;
    while (start < field.size() && IsBlank(field[start])) ++start;
    // "Multipart/Signed; micalg=x" stops at the semicolon and gives "multipart/signed".
    size_t end = start;
    while (end < field.size() && field[end] != ';' && field[end] != '(' && !IsBlank(field[end])) ++end;
    std::string type = Lower(std::string_view(field).substr(start, end - start));
    sealed = type == "multipart/signed" || type == "multipart/encrypted";
    return true;  // the first Content-Type decides
  });
  return sealed;
}

}  // namespace corvalith::host
