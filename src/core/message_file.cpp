#include "core/message_file.hpp"

#include <algorithm>
#include <cstring>

#include "core/byte_scan.hpp"

namespace corvalith {

namespace {

// The piece written at a time: large enough that a write costs little per
// byte, small enough to stay in the processor's caches between the scan
// and the copy into the file. Measured into a new file, from 64 KiB to
// 1 MiB: 512 KiB was the best or near it at 100 and 1000 MiB, with lone line
// feeds and without; 1 MiB lost a third at 1000 MiB, 256 KiB and less lost
// at 100 MiB where lone line feeds are completed.
constexpr size_t kPiece = 512 * 1024;
// A stretch at least this long is written from where it stands.
constexpr size_t kDirect = 64 * 1024;
// Room CompleteLineFeeds may write beyond what it puts.
constexpr size_t kSlack = 64;
// Gathered output: twice the piece, for a piece made of line feeds.
constexpr size_t kStaging = 2 * kPiece + kSlack;

}  // namespace

int64_t ByteLength(platform::File& file) {
  int64_t end = file.Seek(0, true);
  return file.Seek(0, false) == 0 ? end : -1;
}

void TextRelease::operator()(char* text) const { platform::CurrentPlatform().ReleaseText(text, size); }

TextBuffer AllocateTextBuffer(size_t size) {
  char* text = platform::CurrentPlatform().AllocateText(size);
  return text != nullptr ? TextBuffer(text, TextRelease{size}) : TextBuffer();
}

bool FileBytes::Allocate(int64_t length) {
  if (length < 0 || static_cast<uint64_t>(length) >= SIZE_MAX) return false;
  buffer_ = AllocateTextBuffer(static_cast<size_t>(length) + 1);
  return buffer_ != nullptr;
}

bool FileBytes::ReadFrom(platform::File& file) {
  // The platform may deliver a large file in parts; the request is one.
  char* buffer = buffer_.get();
  const size_t wanted = buffer_.get_deleter().size - 1;
  while (size_ < wanted) {
    int64_t got = file.Read(buffer + size_, wanted - size_);
    if (got < 0) {
      buffer[size_] = '\0';
      return false;
    }
    if (got == 0) break;
    size_ += static_cast<size_t>(got);
  }
  buffer[size_] = '\0';
  return true;
}

LineEndWriter::LineEndWriter(platform::File& file, size_t given)
    : file_(file), stagingSize_(given < (kStaging - kSlack) / 2 ? 2 * given + kSlack : kStaging) {}

void LineEndWriter::Write(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size() && !failed_;) {
    // The piece is scanned and then written at once, while it is cached.
    const std::string_view piece = bytes.substr(0, std::min(bytes.size(), at + kPiece));
    const size_t lf = FindLoneLineFeed(piece, at);
    if (lf != std::string_view::npos) {
      // What comes before the first lone line feed goes as it stands; the
      // rest of the piece is copied with a CR put before each, in one pass.
      Emit(bytes.data() + at, lf - at);
      at = CompleteRest(piece, lf);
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
  std::memcpy(staging_.get() + staged_, data, size);
  staged_ += size;
}

bool LineEndWriter::Reserve(size_t size) {
  // More than the caller said it would give: refused, never overrun.
  if (size > stagingSize_) failed_ = true;
  if (staging_ == nullptr && !failed_) {
    staging_ = AllocateTextBuffer(stagingSize_);
    if (staging_ == nullptr) failed_ = true;
  }
  if (staged_ + size > stagingSize_) Flush();
  return !failed_;
}

size_t LineEndWriter::CompleteRest(std::string_view piece, size_t at) {
  if (!Reserve(2 * (piece.size() - at) + kSlack)) return piece.size();
  staged_ += CompleteLineFeeds(piece, at, piece.size(), staging_.get() + staged_);
  return piece.size();
}

void LineEndWriter::Flush() {
  if (staged_ > 0 && !failed_ && !file_.Write(staging_.get(), staged_)) failed_ = true;
  staged_ = 0;
}

}  // namespace corvalith
