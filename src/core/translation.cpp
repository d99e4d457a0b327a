#include "core/translation.hpp"

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/message_file.hpp"
#include "core/message_layout.hpp"
#include "core/messages.hpp"
#include "core/results.hpp"
#include "core/signature_lookup.hpp"
#include "platform/platform.hpp"

namespace corvalith {

namespace {

constexpr TranslationReply kDone{kEmsDone, nullptr, 0};
constexpr TranslationReply kFailed{kEmsFailed, nullptr, 0};
constexpr TranslationReply kBadFileName{kEmsFileError, messages::kBadFileName, messages::kBadFileNameCode};
constexpr TranslationReply kOutOfMemory{kEmsFailed, messages::kOutOfMemory, messages::kOutOfMemoryCode};

std::unique_ptr<platform::File> Open(const char* path, platform::OpenMode mode) {
  return path != nullptr ? platform::CurrentPlatform().Open(path, mode) : nullptr;
}

// The layout's pieces, straight from the buffers: three for the plain
// layout, five for the multipart one. Each file's CR LF pairs go out as they
// stand; only its lone line feeds gain a CR.
bool WriteLayout(platform::File& file, std::string_view message, std::string_view signature, const Layout& layout) {
  LineEndWriter out(file, message.size() + signature.size() + 4);
  if (layout.kind == LayoutKind::kPlain) {
    out.Write(message);
    out.WriteLineBreak();
    out.Write(signature);
    return out.Finish();
  }
  out.Write(message.substr(0, layout.headEnd));
  out.WriteLineBreak();
  out.Write(signature);
  out.WriteLineBreak();
  out.Write(message.substr(layout.restStart));
  return out.Finish();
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
  if (auto again = Open(path, platform::OpenMode::kWriteTruncate)) again->Close();
}

}  // namespace

TranslationReply TranslateMessage(const char* inputPath, const char* outputPath) {
  // The output is created or emptied at once, before anything is tested,
  // and nothing is written to it until every test has passed.
  auto message = Open(inputPath, platform::OpenMode::kRead);
  auto out = Open(outputPath != nullptr ? outputPath : "", platform::OpenMode::kWriteTruncate);
  auto signature = OpenSignatureFile();
  if (message == nullptr || signature == nullptr) return kBadFileName;

  int64_t messageLength = ByteLength(*message);
  int64_t signatureLength = ByteLength(*signature);
  if (messageLength < 0 || signatureLength < 0) return kFailed;

  FileBytes messageText;
  FileBytes signatureText;
  if (!messageText.Allocate(messageLength) || !signatureText.Allocate(signatureLength)) return kOutOfMemory;
  bool read = messageText.ReadFrom(*message);
  read = message->Close() && read;
  read = signatureText.ReadFrom(*signature) && read;
  read = signature->Close() && read;
  if (!read) return kFailed;

  if (out == nullptr) return kFailed;
  Layout layout = PlanLayout(messageText.view());
  if (!IsWellFormed(layout.kind)) return kFailed;

  bool written = WriteLayout(*out, messageText.view(), WithoutByteOrderMark(signatureText.view()), layout);
  if (!out->Close() || !written) {
    out.reset();
    EmptyOutput(outputPath);
    return kFailed;
  }
  return kDone;
}

}  // namespace corvalith
