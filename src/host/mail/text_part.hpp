// The part of a message where a signature is seen: the first text/plain
// part of its MIME tree, found by a real MIME parse (GMime), with what a
// rewrite of it needs to know. A signed or encrypted part above or before
// it means there is none: a signature added there would break the seal
// that a reader checks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvalith::host {

enum class BodyEncoding {
  kSevenBit,  // 7bit or none: the bytes are the text, ASCII only
  kEightBit,  // 8bit or binary: the bytes are the text
  kQuotedPrintable,
  kBase64,
};

// A byte range of the message.
struct Span {
  size_t start = 0;
  size_t end = 0;
  bool empty() const { return start == end; }
};

struct TextPart {
  bool found = false;
  std::string why;  // when not found: one line saying why

  bool topLevel = false;  // the message's own body, not a part of a multipart
  Span body;              // the part's body, without the line break that ends it before a boundary
  BodyEncoding encoding = BodyEncoding::kSevenBit;
  std::string charset;         // lower case; "us-ascii" when none is given
  Span contentType;            // the whole Content-Type field, line end included; empty when there is none
  Span transferEncoding;       // likewise the Content-Transfer-Encoding field
  size_t headerEnd = 0;        // where the empty line that ends the part's header starts
  bool hasMimeVersion = true;  // the message's header names MIME-Version
  // The whole Content-Type field with charset=utf-8 in place of the part's
  // own, its other parameters kept; folded and ended with LF.
  std::string utf8ContentType;
};

// Parses `message` (LF or CR LF line ends) and finds the part.
TextPart FindTextPart(std::string_view message);

}  // namespace corvalith::host
