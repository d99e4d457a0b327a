#include "host/mail/header_block.hpp"

#include "host/mail/ascii_text.hpp"

namespace corvalith::host {

namespace {

// A byte that a field's name may hold: printable ASCII, not the colon.
bool IsNameByte(char c) { return c > ' ' && c < 0x7f && c != ':'; }

// The line that starts at `at`, without its line end, and where the next
// one starts; false when the line holds a NUL or a CR that no LF follows,
// or has no line end.
bool NextLine(std::string_view message, size_t at, std::string_view& line, size_t& next) {
  const size_t lf = message.find('\n', at);
  if (lf == std::string_view::npos) return false;
  line = message.substr(at, lf - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find('\0') != std::string_view::npos || line.find('\r') != std::string_view::npos) return false;
  next = lf + 1;
  return true;
}

// The field that `line` begins; false when it is not one.
bool ReadFieldLine(std::string_view line, HeaderField& field) {
  size_t end = 0;
  while (end < line.size() && IsNameByte(line[end])) ++end;
  if (end == 0) return false;
  size_t colon = end;
  while (colon < line.size() && IsBlank(line[colon])) ++colon;
  if (colon == line.size() || line[colon] != ':') return false;
  field = HeaderField{};
  field.name = line.substr(0, end);
  field.spaceBeforeColon = colon != end;
  field.value = line.substr(colon + 1);
  return true;
}

}  // namespace

HeaderBlock ReadHeaderBlock(std::string_view message) {
  HeaderBlock block;
  std::string_view line;
  for (size_t at = 0, next = 0; NextLine(message, at, line, next); at = next) {
    if (line.empty()) {
      block.wellFormed = !block.fields.empty();
      return block;
    }
    if (IsBlank(line[0])) {
      // A line of white space alone may end the block for some readers.
      if (block.fields.empty() || line.find_first_not_of(" \t") == std::string_view::npos) break;
      HeaderField& field = block.fields.back();
      // The value grows to this line's end, line breaks and all.
      field.value = message.substr(field.value.data() - message.data(), line.data() + line.size() - field.value.data());
      continue;
    }
    HeaderField field;
    if (!ReadFieldLine(line, field)) break;
    block.fields.push_back(field);
  }
  block.fields.clear();
  return block;
}

}  // namespace corvalith::host
