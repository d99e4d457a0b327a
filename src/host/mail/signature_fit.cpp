#include "host/mail/signature_fit.hpp"

#include <gmime/gmime.h>
#include <iconv.h>

#include <algorithm>

#include "host/mail/ascii_text.hpp"
#include "host/mail/gmime_library.hpp"

namespace corvalith::host {

namespace {

SignatureFit NoFit(std::string why) {
  SignatureFit none;
  none.why = std::move(why);
  return none;
}

enum class Conversion { kDone, kDoesNotFit, kUnknownCharset };

// `utf8` in `charset`. No transliteration: a look-alike is not the text.
Conversion Convert(std::string_view utf8, const std::string& charset, std::string& converted) {
  iconv_t cd = g_mime_iconv_open(charset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return Conversion::kUnknownCharset;
  std::string in(utf8);
  char* from = in.data();
  size_t left = in.size();
  // Room for the widest charset's bytes per input byte, shifts included.
  converted.assign(in.size() * 8 + 32, '\0');
  char* to = converted.data();
  size_t room = converted.size();
  const size_t kFailed = static_cast<size_t>(-1);
  // A count above 0 is of characters given an inexact place: not a fit either.
  bool ok = iconv(cd, &from, &left, &to, &room) == 0 && iconv(cd, nullptr, nullptr, &to, &room) != kFailed;
  converted.resize(converted.size() - room);
  g_mime_iconv_close(cd);
  return ok ? Conversion::kDone : Conversion::kDoesNotFit;
}

// All of `bytes` through GMime's encoder or decoder `state`.
std::string Flush(GMimeEncoding& state, std::string_view bytes) {
  std::string out(g_mime_encoding_outlen(&state, bytes.size()) + 16, '\0');
  out.resize(g_mime_encoding_flush(&state, bytes.data(), bytes.size(), out.data()));
  return out;
}

std::string Encoded(GMimeContentEncoding encoding, std::string_view bytes) {
  GMimeEncoding state;
  g_mime_encoding_init_encode(&state, encoding);
  return Flush(state, bytes);
}

std::string Decoded(GMimeContentEncoding encoding, std::string_view bytes) {
  GMimeEncoding state;
  g_mime_encoding_init_decode(&state, encoding);
  return Flush(state, bytes);
}

std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
  std::string replaced;
  for (char c : text) {
    if (c == '\n') {
      replaced += lineEnd;
    } else {
      replaced += c;
    }
  }
  return replaced;
}

// The quoted-printable text of the signature, put after the body's last
// line. That line ends in a soft line break when it ends in "=": a line
// break after it would join the signature to it, so an empty line gives
// the hard one.
std::string QuotedPrintableTail(std::string_view body, std::string_view signature) {
  std::string encoded = Encoded(GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE, signature);
  // The encoder ends its text with a line break; the part's own end does
  // that where the signature does not.
  if (signature.empty() || signature.back() != '\n') {
    if (!encoded.empty() && encoded.back() == '\n') encoded.pop_back();
  }
  size_t lastLine = body.rfind('\n');
  std::string_view last = body.substr(lastLine == std::string_view::npos ? 0 : lastLine + 1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t' || last.back() == '\r')) last.remove_suffix(1);
  return std::string(!last.empty() && last.back() == '=' ? "\n\n" : "\n") + encoded;
}

// The body decoded, the signature added with the decoded text's own line
// ends, and encoded again in lines as long as the body's own.
std::string Base64Body(std::string_view body, std::string_view signature) {
  std::string decoded = Decoded(GMIME_CONTENT_ENCODING_BASE64, body);
  const std::string_view lineEnd = decoded.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  decoded += lineEnd;
  decoded += WithLineEnds(signature, lineEnd);

  size_t width = 76;
  size_t firstEnd = body.find('\n');
  if (firstEnd != std::string_view::npos && body.find_first_not_of("\r\n", firstEnd) != std::string_view::npos) {
    size_t first = firstEnd > 0 && body[firstEnd - 1] == '\r' ? firstEnd - 1 : firstEnd;
    if (first >= 4 && first <= 76 && first % 4 == 0) width = first;
  }
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(decoded.data()), decoded.size());
  std::string_view all(encoded);
  std::string lines;
  for (size_t at = 0; at < all.size(); at += width) {
    if (at > 0) lines += '\n';
    lines += all.substr(at, width);
  }
  g_free(encoded);
  // A body that ended in a line break (a single-part message's does) keeps it.
  if (!body.empty() && body.back() == '\n') lines += '\n';
  return lines;
}

}  // namespace

SignatureFit FitSignature(std::string_view message, const TextPart& part, std::string_view signature) {
  InitGMime();
  const bool ascii = IsAscii(signature);
  const bool utf8 = g_utf8_validate(signature.data(), static_cast<gssize>(signature.size()), nullptr);
  if (!utf8) return NoFit("the signature is not valid UTF-8");

  // The signature's bytes in the part's charset, and the label it needs.
  SignatureFit fit;
  std::string bytes(signature);
  bool relabel = false;
  if (part.charset == "us-ascii" || part.charset == "ascii") {
    relabel = !ascii;  // ASCII is UTF-8's first half
  } else if (part.charset != "utf-8" && part.charset != "utf8") {
    switch (Convert(signature, part.charset, bytes)) {
      case Conversion::kDone:
        break;
      case Conversion::kDoesNotFit:
        return NoFit("the signature has characters that the text part's charset " + part.charset + " cannot hold");
      case Conversion::kUnknownCharset:
        return NoFit("the text part's charset " + part.charset + " is not one this system can convert to");
    }
  }
  const bool eightBit = !IsAscii(bytes);

  if (relabel) {
    if (!part.contentType.empty()) {
      fit.edits.push_back({part.contentType, part.utf8ContentType});
    } else {
      fit.edits.push_back({{part.headerEnd, part.headerEnd}, "Content-Type: text/plain; charset=utf-8\n"});
    }
    // Without it a reader need not read the header as MIME at all.
    if (part.topLevel && !part.hasMimeVersion)
      fit.edits.push_back({{part.headerEnd, part.headerEnd}, "MIME-Version: 1.0\n"});
  }
  if (part.encoding == BodyEncoding::kSevenBit && eightBit) {
    // The body stays as it is: 7bit text is 8bit text too.
    const std::string field = "Content-Transfer-Encoding: 8bit\n";
    if (!part.transferEncoding.empty()) {
      fit.edits.push_back({part.transferEncoding, field});
    } else {
      fit.edits.push_back({{part.headerEnd, part.headerEnd}, field});
    }
  }

  const std::string_view body = message.substr(part.body.start, part.body.end - part.body.start);
  switch (part.encoding) {
    case BodyEncoding::kSevenBit:
    case BodyEncoding::kEightBit:
      fit.asThePluginDid = fit.edits.empty() && bytes == signature;
      fit.edits.push_back({{part.body.end, part.body.end}, "\n" + bytes});
      break;
    case BodyEncoding::kQuotedPrintable:
      fit.edits.push_back({{part.body.end, part.body.end}, QuotedPrintableTail(body, bytes)});
      break;
    case BodyEncoding::kBase64:
      fit.edits.push_back({part.body, Base64Body(body, bytes)});
      break;
  }
  // Header edits come before the body's; those at one place keep their order.
  std::stable_sort(fit.edits.begin(), fit.edits.end(),
                   [](const Edit& a, const Edit& b) { return a.span.start < b.span.start; });
  fit.fits = true;
  return fit;
}

}  // namespace corvalith::host
