// A message's header block read line by line, as RFC 5322 writes it: each
// field a name of printable ASCII other than the colon, the colon, and a
// value that lines beginning with a space or a tab continue. The block ends
// at the first empty line (LF or CR LF). Anything else in it, or no empty
// line at all, makes the block not well formed: a reader that sees such a
// line may take it for a field, a continuation or the body's start, and
// only a real MIME parse can say which one it is.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvalith::host {

struct HeaderField {
  std::string_view name;          // as written, without the white space that obsolete syntax allows before the colon
  std::string_view value;         // after the colon to the field's last line end, folded line breaks included
  bool spaceBeforeColon = false;  // white space between the name and the colon
};

struct HeaderBlock {
  // Every line is a field or a field's continuation, there is at least one
  // field, no byte is NUL, every CR comes before a LF, and an empty line
  // ends the block.
  bool wellFormed = false;
  std::vector<HeaderField> fields;
};

HeaderBlock ReadHeaderBlock(std::string_view message);

}  // namespace corvalith::host
