#include "core/translation.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/message_layout.hpp"
#include "core/messages.hpp"
#include "core/signature_lookup.hpp"
#include "core/text_file.hpp"
#include "platform/platform.hpp"

namespace corvalith {

namespace {

// One file's text: a buffer one byte longer than the file, holding its bytes
// as the file has them. CR LF pairs stay in place and count as one line
// feed wherever the text is searched or cut; on the way out only the other
// line feeds need a CR. The text is the same as text mode would read, with
// no pass over it to collapse the pairs nor one to put them back.
// Released on every path out of the translation.
class Text {
 public:
  Text() = default;
  ~Text() { platform::CurrentPlatform().ReleaseText(buffer_, capacity_); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  // Room for `length` bytes and the NUL after them; false when it cannot be
  // had (a length beyond what this process can address included).
  bool Allocate(int64_t length) {
    if (static_cast<uint64_t>(length) >= SIZE_MAX) return false;
    capacity_ = static_cast<size_t>(length) + 1;
    buffer_ = platform::CurrentPlatform().AllocateText(capacity_);
    return buffer_ != nullptr;
  }

  // One read request of the file's byte length; those delivered count.
  // Closes the stream; false when a read met an error.
  bool ReadWhole(TextInputFile& in) {
    int64_t got = in.read_file_form(buffer_, capacity_ - 1);
    size_ = got > 0 ? static_cast<size_t>(got) : 0;
    buffer_[size_] = '\0';
    return in.close() && got >= 0;
  }

  std::string_view view() const { return {buffer_, size_}; }

 private:
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

constexpr TranslationReply kDone{0, nullptr, 0};
constexpr TranslationReply kFailed{1, nullptr, 0};
constexpr TranslationReply kBadFileName{5, messages::kBadFileName, messages::kBadFileNameCode};
constexpr TranslationReply kOutOfMemory{1, messages::kOutOfMemory, messages::kOutOfMemoryCode};

std::unique_ptr<TextInputFile> OpenMessage(const char* path) {
  return path != nullptr ? std::make_unique<TextInputFile>(path, true) : std::make_unique<TextInputFile>();
}

// The file's length in bytes, by seeking to its end and back; -1 when the
// stream cannot seek.
int64_t ByteLength(std::istream& in) {
  in.seekg(0, std::ios::end);
  std::streamoff end = in.tellg();
  in.seekg(0, std::ios::beg);
  return in.good() ? static_cast<int64_t>(end) : -1;
}

void Put(TextOutputFile& out, std::string_view piece) { out.write_file_form(piece.data(), piece.size()); }

// The layout's pieces, straight from the buffers: three for the plain
// layout, five for the multipart one. A line break is the stream's
// end-of-line operation, which also flushes.
void WriteLayout(TextOutputFile& out, std::string_view message, std::string_view signature, const Layout& layout) {
  if (layout.kind == LayoutKind::kPlain) {
    Put(out, message);
    out << std::endl;
    Put(out, signature);
    return;
  }
  Put(out, message.substr(0, layout.headEnd));
  out << std::endl;
  Put(out, signature);
  out << std::endl;
  Put(out, message.substr(layout.restStart));
}

// Windows Notepad starts a file saved as UTF-8 with a byte-order mark; in
// the middle of a mail it is stray bytes in front of the "-- " line. Only
// those three bytes at the very start of a signature are left out.
std::string_view WithoutByteOrderMark(std::string_view signature) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (signature.substr(0, kByteOrderMark.size()) == kByteOrderMark) signature.remove_prefix(kByteOrderMark.size());
  return signature;
}

// A write failed part way: whatever reached the file is thrown away, so that
// the output is empty on this failure as on every other.
void EmptyOutput(const char* path) {
  TextOutputFile again(path);
  again.close();
}

}  // namespace

TranslationReply TranslateMessage(const char* inputPath, const char* outputPath) {
  // The output is created or emptied at once, before anything is tested,
  // and nothing is written to it until every test has passed.
  auto message = OpenMessage(inputPath);
  TextOutputFile out(outputPath != nullptr ? outputPath : "");
  auto signature = OpenSignatureFile();
  if (!message->good() || !signature->good()) return kBadFileName;

  int64_t messageLength = ByteLength(*message);
  int64_t signatureLength = ByteLength(*signature);
  if (messageLength < 0 || signatureLength < 0) return kFailed;

  Text messageText;
  Text signatureText;
  if (!messageText.Allocate(messageLength) || !signatureText.Allocate(signatureLength)) return kOutOfMemory;
  bool read = messageText.ReadWhole(*message);
  read = signatureText.ReadWhole(*signature) && read;
  if (!read) return kFailed;

  if (!out.good()) return kFailed;
  Layout layout = PlanLayout(messageText.view());
  if (!IsWritable(layout.kind)) return kFailed;

  WriteLayout(out, messageText.view(), WithoutByteOrderMark(signatureText.view()), layout);
  if (!out.close()) {
    EmptyOutput(outputPath);
    return kFailed;
  }
  return kDone;
}

}  // namespace corvalith
