// The MIME guard's answer for the common mail, found without its parse: a
// single-part plain text mail whose header leaves a MIME reader nothing to
// choose, signed by the plug-in at its end with a signature the part's
// label already carries. Loading GMime and parsing costs a small mail
// several times what the rest of its sending does.
//
//   if (!HasPlainTextHeader(message)) ...load the guard before the plug-in
//   ...translate...
//   if (SignedAsPlainText(message, translated)) ...send `translated`
//   else ...ask the guard (signature_guard.hpp)
//
// A filter in front of the guard, never a second judge: what it accepts the
// guard would send as it is (kSendTranslated); anything it cannot prove
// from the header's plainest spellings (a comment, quoting it does not
// know, folding in a MIME field, an encoding, a multipart type, a charset
// other than US-ASCII and UTF-8, a field it cannot read) goes to the guard.
#pragma once

#include <string_view>

namespace corvalith::host {

// Whether `message` (LF or CR LF line ends) is such a mail as far as its
// header says: well formed (header_block.hpp), and its only MIME fields,
// each once and on one line, are MIME-Version: 1.0, Content-Type:
// text/plain with token or simply quoted parameters and a charset of
// US-ASCII or UTF-8 if any, Content-Transfer-Encoding: 7bit or 8bit, and
// Content-Disposition: inline.
bool HasPlainTextHeader(std::string_view message);

// Whether the guard would send `translated`, the plug-in's output for
// `message`, as it is: the message has a plain text header; the output is
// the plug-in's layout of it with the signature at its end; the signature
// is not empty and is ASCII, or valid UTF-8 in a part labelled UTF-8 and
// 8bit. False means only that the guard must be asked.
bool SignedAsPlainText(std::string_view message, std::string_view translated);

}  // namespace corvalith::host
