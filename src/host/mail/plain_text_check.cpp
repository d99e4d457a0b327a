#include "host/mail/plain_text_check.hpp"

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "host/mail/ascii_text.hpp"
#include "host/mail/header_block.hpp"
#include "host/mail/inserted_signature.hpp"

namespace corvalith::host {

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && SameWord(text.substr(0, word.size()), word);
}

// A byte of a MIME token (RFC 2045): printable ASCII, no special.
bool IsTokenByte(char c) {
  return c > ' ' && c < 0x7f && std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

// The token at `at` in `text`, moving `at` past it; empty when none is there.
std::string_view TakeToken(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && IsTokenByte(text[at])) ++at;
  return text.substr(start, at - start);
}

void SkipSpace(std::string_view text, size_t& at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
}

// What the header says of the one part: its charset is UTF-8 (else
// US-ASCII) and its encoding 8bit (else 7bit).
struct PlainTextLabel {
  bool plain = false;
  bool utf8 = false;
  bool eightBit = false;
};

// A parameter's value: a token, or a quoted string with no escape in it
// (which readers unquote alike); empty when it is neither.
std::string_view TakeParameterValue(std::string_view text, size_t& at) {
  if (at < text.size() && text[at] == '"') {
    const size_t start = at + 1;
    size_t end = start;
    while (end < text.size() && text[end] >= ' ' && text[end] < 0x7f && text[end] != '"' && text[end] != '\\') ++end;
    if (end == start || end == text.size() || text[end] != '"') return {};
    at = end + 1;
    return text.substr(start, end - start);
  }
  return TakeToken(text, at);
}

// "text/plain", then parameters, each named once, none in RFC 2231's
// extended form; the charset, when named, US-ASCII or UTF-8 in a spelling
// the guard takes as it is.
bool ReadContentType(std::string_view value, PlainTextLabel& label) {
  size_t at = 0;
  SkipSpace(value, at);
  if (!SameWord(TakeToken(value, at), "text") || at == value.size() || value[at] != '/') return false;
  ++at;
  if (!SameWord(TakeToken(value, at), "plain")) return false;
  std::string_view names[16];
  size_t count = 0;
  for (;;) {
    SkipSpace(value, at);
    if (at == value.size()) return true;
    if (value[at] != ';') return false;
    ++at;
    SkipSpace(value, at);
    const std::string_view name = TakeToken(value, at);
    if (name.empty() || name.find('*') != std::string_view::npos || at == value.size() || value[at] != '=') {
      return false;
    }
    ++at;
    const std::string_view parameter = TakeParameterValue(value, at);
    if (parameter.empty() || count == std::size(names)) return false;
    for (size_t i = 0; i < count; ++i) {
      if (SameWord(names[i], name)) return false;
    }
    names[count++] = name;
    if (SameWord(name, "charset")) {
      if (SameWord(parameter, "utf-8") || SameWord(parameter, "utf8")) {
        label.utf8 = true;
      } else if (!SameWord(parameter, "us-ascii") && !SameWord(parameter, "ascii")) {
        return false;
      }
    }
  }
}

PlainTextLabel ReadLabel(std::string_view message) {
  PlainTextLabel label;
  const HeaderBlock block = ReadHeaderBlock(message);
  if (!block.wellFormed) return label;
  bool seenType = false;
  bool seenEncoding = false;
  bool seenDisposition = false;
  bool seenVersion = false;
  // Each MIME field once: a second one is a choice that readers make
  // differently.
  auto once = [](bool& seen) { return !std::exchange(seen, true); };
  for (const HeaderField& field : block.fields) {
    // Readers that take obsolete syntax read such a name as the field
    // without the space; others do not read it at all.
    if (field.spaceBeforeColon) return label;
    // A folded value keeps its line breaks, which none of the readings
    // below takes: folding in a MIME field is the guard's to read.
    const bool mime = StartsWithWord(field.name, "content-") || SameWord(field.name, "mime-version");
    if (!mime) continue;
    const std::string_view value = Trimmed(field.value);
    if (SameWord(field.name, "content-type")) {
      if (!once(seenType) || !ReadContentType(field.value, label)) return label;
    } else if (SameWord(field.name, "content-transfer-encoding")) {
      if (!once(seenEncoding)) return label;
      if (SameWord(value, "8bit")) {
        label.eightBit = true;
      } else if (!SameWord(value, "7bit")) {
        return label;
      }
    } else if (SameWord(field.name, "content-disposition")) {
      if (!once(seenDisposition) || !SameWord(value, "inline")) return label;
    } else if (SameWord(field.name, "mime-version")) {
      if (!once(seenVersion) || value != "1.0") return label;
    } else {
      return label;  // any other Content- field is one this check does not know
    }
  }
  label.plain = true;
  return label;
}

// UTF-8 that every validator takes: shortest forms only, no surrogate,
// nothing above U+10FFFF, no noncharacter and no NUL.
bool IsPlainUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead == 0) return false;
    size_t length = 1;
    uint32_t point = lead;
    if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      point = lead & 0x07;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      point = lead & 0x0f;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
      point = lead & 0x1f;
    } else if (lead >= 0x80) {
      return false;
    }
    if (text.size() - at < length) return false;
    for (size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xc0) != 0x80) return false;
      point = point << 6 | (next & 0x3f);
    }
    const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < shortest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff) ||
        (point >= 0xfdd0 && point <= 0xfdef) || (point & 0xfffe) == 0xfffe) {
      return false;
    }
    at += length;
  }
  return true;
}

}  // namespace

bool HasPlainTextHeader(std::string_view message) { return ReadLabel(message).plain; }

bool SignedAsPlainText(std::string_view message, std::string_view translated) {
  const PlainTextLabel label = ReadLabel(message);
  if (!label.plain) return false;
  // The plug-in's layout verified byte for byte, as the guard does first.
  const InsertedSignature inserted = FindInsertedSignature(message, translated);
  if (!inserted.found || inserted.text.empty() || inserted.insertionPoint != message.size()) return false;
  const std::string_view signature = inserted.text;
  if (signature.find('\0') != std::string_view::npos) return false;
  // ASCII reads the same in either charset and either encoding; anything
  // else only in a part that says UTF-8 and 8bit already.
  return IsAscii(signature) || (label.utf8 && label.eightBit && IsPlainUtf8(signature));
}

}  // namespace corvalith::host
