#include "host/mail/text_part.hpp"

#include <gmime/gmime.h>

#include <memory>

#include "host/mail/gmime_library.hpp"

namespace corvalith::host {

namespace {

struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref>;

bool IsNamed(GMimeHeader* header, const char* name) {
  return g_ascii_strcasecmp(g_mime_header_get_name(header), name) == 0;
}

std::string Lower(const char* text) {
  std::string lower = text == nullptr ? "" : text;
  for (char& c : lower) c = g_ascii_tolower(c);
  return lower;
}

// The signed or encrypted type that `type` names, or nullptr.
const char* SealedType(GMimeContentType* type) {
  static const char* const kSealed[][3] = {{"multipart", "signed", "multipart/signed"},
                                           {"multipart", "encrypted", "multipart/encrypted"},
                                           {"application", "pkcs7-mime", "application/pkcs7-mime"},
                                           {"application", "x-pkcs7-mime", "application/x-pkcs7-mime"}};
  if (type == nullptr) return nullptr;
  for (const auto& sealed : kSealed) {
    if (g_mime_content_type_is_type(type, sealed[0], sealed[1])) return sealed[2];
  }
  return nullptr;
}

// The sealed type that `object` declares, or nullptr. Every Content-Type
// field of the part counts, not only the one GMime settled on: a reader
// that takes another one would still see the seal.
const char* SealedType(GMimeObject* object) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(object);
  for (int i = 0, count = g_mime_header_list_get_count(headers); i < count; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
    if (!IsNamed(header, "Content-Type")) continue;
    Owned<GMimeContentType> type(g_mime_content_type_parse(nullptr, g_mime_header_get_raw_value(header)));
    if (const char* sealed = SealedType(type.get())) return sealed;
  }
  return SealedType(g_mime_object_get_content_type(object));
}

// The first header of `object` called `name`, or nullptr.
GMimeHeader* FirstHeader(GMimeObject* object, const char* name) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(object);
  for (int i = 0, count = g_mime_header_list_get_count(headers); i < count; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
    if (IsNamed(header, name)) return header;
  }
  return nullptr;
}

// The whole field that starts at `start`: its line and the folded lines
// that continue it, each with its line end.
Span FieldAt(std::string_view message, size_t start) {
  size_t end = start;
  do {
    size_t lineEnd = message.find('\n', end);
    end = lineEnd == std::string_view::npos ? message.size() : lineEnd + 1;
  } while (end < message.size() && (message[end] == ' ' || message[end] == '\t'));
  return {start, end};
}

Span FieldSpan(std::string_view message, GMimeObject* object, const char* name) {
  GMimeHeader* header = FirstHeader(object, name);
  if (header == nullptr) return {};
  gint64 offset = g_mime_header_get_offset(header);
  if (offset < 0 || static_cast<size_t>(offset) >= message.size()) return {};
  return FieldAt(message, static_cast<size_t>(offset));
}

// A GByteArray over bytes it does not own, for a stream that only reads
// them; freeing it leaves the bytes alone.
struct BorrowedBytes {
  explicit BorrowedBytes(std::string_view bytes)
      : array(g_byte_array_new_take(reinterpret_cast<guint8*>(const_cast<char*>(bytes.data())), bytes.size())) {}
  ~BorrowedBytes() { g_byte_array_free(array, FALSE); }
  BorrowedBytes(const BorrowedBytes&) = delete;
  BorrowedBytes& operator=(const BorrowedBytes&) = delete;
  GByteArray* array;
};

// Walks the tree in the order a reader meets its parts, and stops at the
// first text/plain part or at the first seal on the way to it.
class Search {
 public:
  explicit Search(std::string_view message) : message_(message) {}

  TextPart Run() {
    InitGMime();
    // The message read where it stands, not copied into the stream: GMime
    // only reads it, and the array that lends it goes after the stream.
    BorrowedBytes bytes(message_);
    Owned<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(bytes.array));
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.get()), FALSE);
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    Owned<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), nullptr));
    if (parsed == nullptr || g_mime_message_get_mime_part(parsed.get()) == nullptr)
      return Fail("the message cannot be parsed");
    hasMimeVersion_ = g_mime_object_get_header(GMIME_OBJECT(parsed.get()), "MIME-Version") != nullptr;
    Visit(g_mime_message_get_mime_part(parsed.get()), true, false);
    if (!done_) return Fail("the message has no text/plain part");
    return result_;
  }

 private:
  TextPart Fail(std::string why) {
    TextPart none;
    none.why = std::move(why);
    return none;
  }

  void Stop(std::string why) {
    result_ = Fail(std::move(why));
    done_ = true;
  }

  void Visit(GMimeObject* object, bool topLevel, bool inForwarded) {
    if (done_) return;
    if (const char* sealed = SealedType(object)) {
      return Stop(std::string("the message holds a signed or encrypted part (") + sealed + ") before its text");
    }
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* multipart = GMIME_MULTIPART(object);
      for (int i = 0, count = g_mime_multipart_get_count(multipart); i < count && !done_; ++i) {
        Visit(g_mime_multipart_get_part(multipart, i), false, inForwarded);
      }
      return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
      // A forwarded message's seals count, but its text is not this mail's.
      GMimeMessage* forwarded = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      if (forwarded != nullptr && g_mime_message_get_mime_part(forwarded) != nullptr) {
        Visit(g_mime_message_get_mime_part(forwarded), false, true);
      }
      return;
    }
    if (!GMIME_IS_PART(object) || inForwarded ||
        !g_mime_content_type_is_type(g_mime_object_get_content_type(object), "text", "plain")) {
      return;
    }
    Take(GMIME_PART(object), topLevel);
  }

  void Take(GMimePart* part, bool topLevel) {
    GMimeObject* object = GMIME_OBJECT(part);
    const char* disposition = g_mime_object_get_disposition(object);
    if (disposition != nullptr && g_ascii_strcasecmp(disposition, "attachment") == 0) {
      return Stop("the first text/plain part is an attachment");
    }
    TextPart found;
    found.found = true;
    found.topLevel = topLevel;
    found.hasMimeVersion = hasMimeVersion_;

    GMimeDataWrapper* content = g_mime_part_get_content(part);
    GMimeStream* body = content == nullptr ? nullptr : g_mime_data_wrapper_get_stream(content);
    if (body == nullptr || body->bound_start < 0) return Stop("the text part's body cannot be found");
    found.body.start = static_cast<size_t>(body->bound_start);
    found.body.end = body->bound_end < 0 ? message_.size() : static_cast<size_t>(body->bound_end);
    if (found.body.start > found.body.end || found.body.end > message_.size()) {
      return Stop("the text part's body cannot be found");
    }
    // The empty line before the body; without one there is no body, and
    // whatever is added would read as header lines.
    size_t start = found.body.start;
    if (start == 0 || message_[start - 1] != '\n') return Stop("the text part has no body");
    found.headerEnd = start - 1;
    if (found.headerEnd > 0 && message_[found.headerEnd - 1] == '\r') --found.headerEnd;
    if (found.headerEnd > 0 && message_[found.headerEnd - 1] != '\n') return Stop("the text part has no body");

    switch (g_mime_part_get_content_encoding(part)) {
      case GMIME_CONTENT_ENCODING_DEFAULT:
        if (FirstHeader(object, "Content-Transfer-Encoding") != nullptr) {
          return Stop("the text part's transfer encoding is not one that is known");
        }
        [[fallthrough]];
      case GMIME_CONTENT_ENCODING_7BIT:
        found.encoding = BodyEncoding::kSevenBit;
        break;
      case GMIME_CONTENT_ENCODING_8BIT:
      case GMIME_CONTENT_ENCODING_BINARY:
        found.encoding = BodyEncoding::kEightBit;
        break;
      case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
        found.encoding = BodyEncoding::kQuotedPrintable;
        break;
      case GMIME_CONTENT_ENCODING_BASE64:
        found.encoding = BodyEncoding::kBase64;
        break;
      default:
        return Stop("the text part's transfer encoding is not one a signature can be added in");
    }

    GMimeContentType* type = g_mime_object_get_content_type(object);
    found.charset = Lower(g_mime_content_type_get_parameter(type, "charset"));
    if (found.charset.empty()) found.charset = "us-ascii";
    found.contentType = FieldSpan(message_, object, "Content-Type");
    found.transferEncoding = FieldSpan(message_, object, "Content-Transfer-Encoding");
    g_mime_content_type_set_parameter(type, "charset", "utf-8");
    char* value = g_mime_content_type_encode(type, nullptr);
    found.utf8ContentType = std::string("Content-Type:") + value;
    g_free(value);

    result_ = std::move(found);
    done_ = true;
  }

  std::string_view message_;
  bool hasMimeVersion_ = false;
  bool done_ = false;
  TextPart result_;
};

}  // namespace

TextPart FindTextPart(std::string_view message) { return Search(message).Run(); }

}  // namespace corvalith::host
