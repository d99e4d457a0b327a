#include "core/message_file.hpp"

#include <algorithm>
#include <cstring>

#include "core/byte_scan.hpp"
#include "core/line_ends.hpp"

namespace corvalith {

namespace {

// The piece written at a time: large enough that a write costs little per
// byte, small enough to stay in the processor's caches between the scan
// and the copy into the file.
constexpr size_t kPiece = 1024 * 1024;
// A stretch at least this long is written from where it stands.
constexpr size_t kDirect = 64 * 1024;
// Gathered output; twice the piece, for a piece made of line feeds.
constexpr size_t kStaging = 2 * kPiece;
// Lines shorter than this are converted byte by byte.
constexpr size_t kShortLine = 16;

}  // namespace

int64_t ByteLength(platform::File& file) {
  int64_t end = file.Seek(0, true);
  return file.Seek(0, false) == 0 ? end : -1;
}

FileBytes::~FileBytes() { platform::CurrentPlatform().ReleaseText(buffer_, capacity_); }

bool FileBytes::Allocate(int64_t length) {
  if (length < 0 || static_cast<uint64_t>(length) >= SIZE_MAX) return false;
  capacity_ = static_cast<size_t>(length) + 1;
  buffer_ = platform::CurrentPlatform().AllocateText(capacity_);
  return buffer_ != nullptr;
}

bool FileBytes::ReadFrom(platform::File& file) {
  // The platform may deliver a large file in parts; the request is one.
  const size_t wanted = capacity_ - 1;
  while (size_ < wanted) {
    int64_t got = file.Read(buffer_ + size_, wanted - size_);
    if (got < 0) {
      buffer_[size_] = '\0';
      return false;
    }
    if (got == 0) break;
    size_ += static_cast<size_t>(got);
  }
  buffer_[size_] = '\0';
  return true;
}

LineEndWriter::~LineEndWriter() { platform::CurrentPlatform().ReleaseText(staging_, kStaging); }

void LineEndWriter::Write(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size() && !failed_;) {
    // The piece is scanned and then written at once, while it is cached.
    const std::string_view piece = bytes.substr(0, std::min(bytes.size(), at + kPiece));
    for (size_t lf; (lf = FindLoneLineFeed(piece, at)) != std::string_view::npos;) {
      if (lf - at < kShortLine) {
        // Line feeds this close together cost less converted byte by byte
        // than found one by one.
        at = ConvertByBytes(piece, at);
        break;
      }
      Emit(bytes.data() + at, lf - at);
      Emit("\r\n", 2);
      at = lf + 1;
    }
    Emit(bytes.data() + at, piece.size() - at);
    at = piece.size();
  }
}

void LineEndWriter::WriteLineBreak() { Emit("\r\n", 2); }

bool LineEndWriter::Finish() {
  Flush();
  return !failed_;
}

void LineEndWriter::Emit(const char* data, size_t size) {
  if (failed_ || size == 0) return;
  if (size >= kDirect) {
    Flush();
    if (!failed_ && !file_.Write(data, size)) failed_ = true;
    return;
  }
  if (!Reserve(size)) return;
  std::memcpy(staging_ + staged_, data, size);
  staged_ += size;
}

bool LineEndWriter::Reserve(size_t size) {
  if (staging_ == nullptr) {
    staging_ = platform::CurrentPlatform().AllocateText(kStaging);
    if (staging_ == nullptr) failed_ = true;
  }
  if (staged_ + size > kStaging) Flush();
  return !failed_;
}

size_t LineEndWriter::ConvertByBytes(std::string_view piece, size_t at) {
  if (!Reserve(2 * (piece.size() - at))) return piece.size();
  char* out = staging_ + staged_;
  for (; at < piece.size(); ++at) {
    if (piece[at] == '\n' && !line_ends::EndsPair(piece, at)) *out++ = '\r';
    *out++ = piece[at];
  }
  staged_ = static_cast<size_t>(out - staging_);
  return at;
}

void LineEndWriter::Flush() {
  if (staged_ > 0 && !failed_ && !file_.Write(staging_, staged_)) failed_ = true;
  staged_ = 0;
}

}  // namespace corvalith
