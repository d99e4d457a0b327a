/*
 * Lets standard streams work with LF while the file holds CR LF. Reads go from underflow through
 * ReadTranslated, which collapses the pairs; writes gather in the put area, or bypass it when
 * large, and reach the file through WriteTranslated, which expands each LF. Both directions share
 * area_, so a seek first flushes pending output and drops buffered input. A failed read or write
 * sets failed_, after which writes are refused and sync and close report failure.
 */
#include "core/text_file.hpp"

#include <algorithm>
#include <cstring>

namespace corvalith {

namespace {

constexpr size_t kAreaSize = 64 * 1024;

// Drops the CR of every CR LF pair in [begin, end), moving the rest down in
// place. Returns the new end. A CR in the last place may pair with a byte
// not yet read: it is left out and `trailingCR` is set.
char* CollapseLineEnds(char* begin, char* end, bool& trailingCR) {
  char* read = begin;
  char* write = begin;
  trailingCR = false;
  for (;;) {
    char* cr = static_cast<char*>(std::memchr(read, '\r', static_cast<size_t>(end - read)));
    char* stop = cr != nullptr ? cr : end;
    if (write != read) std::memmove(write, read, static_cast<size_t>(stop - read));
    write += stop - read;
    if (cr == nullptr) return write;
    if (cr + 1 == end) {
      trailingCR = true;
      return write;
    }
    // A CR before anything but LF is text and stays. In "a\r\r\nb" the first CR is kept and the
    // second dropped, giving "a\r\nb"; the LF itself moves down with the next run.
    if (cr[1] != '\n') *write++ = '\r';
    read = cr + 1;
  }
}

}  // namespace

TextFileBuf::TextFileBuf(std::unique_ptr<platform::File> file) : file_(std::move(file)) {}

// The result of this close is lost: a caller that must know whether the last text was written
// calls close itself.
TextFileBuf::~TextFileBuf() { close(); }

bool TextFileBuf::close() {
  if (file_ == nullptr) return false;
  bool ok = FlushPutArea();
  // Close comes first in the condition so that the file is closed even when the flush failed.
  ok = file_->Close() && ok && !failed_;
  file_.reset();
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
  return ok;
}

size_t TextFileBuf::ReadTranslated(char* dst, size_t room) {
  if (file_ == nullptr) return 0;
  for (;;) {
    size_t carried = 0;
    // The CR held back by the last read goes in front of the new bytes, so a pair split between
    // reads still collapses: "a\r" then "\nb" yields "a" and "\nb".
    if (pendingCR_) {
      dst[0] = '\r';
      carried = 1;
      pendingCR_ = false;
    }
    int64_t got = file_->Read(dst + carried, room - carried);
    if (got <= 0) {
      if (got < 0) failed_ = true;
      return carried;  // a CR at the very end of the file stays a CR
    }
    rawPosition_ += got;
    char* end = CollapseLineEnds(dst, dst + carried + got, pendingCR_);
    // A read of a lone CR leaves nothing to hand out yet. Returning 0 would look like the end of
    // the file to underflow, so another read follows.
    if (end != dst) return static_cast<size_t>(end - dst);
  }
}

TextFileBuf::int_type TextFileBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (area_ == nullptr) area_.reset(new char[kAreaSize]);
  size_t got = ReadTranslated(area_.get(), kAreaSize);
  if (got == 0) return traits_type::eof();
  setg(area_.get(), area_.get(), area_.get() + got);
  return traits_type::to_int_type(*gptr());
}

bool TextFileBuf::WriteTranslated(const char* s, size_t n) {
  if (file_ == nullptr || failed_) return false;
  // Twice the chunk size is the worst case: 65536 LFs become 131072 bytes.
  if (staging_ == nullptr) staging_.reset(new char[2 * kAreaSize]);
  while (n > 0) {
    size_t take = std::min(n, kAreaSize);
    char* out = staging_.get();
    const char* end = s + take;
    while (s < end) {
      const char* lf = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
      const char* stop = lf != nullptr ? lf : end;
      std::memcpy(out, s, static_cast<size_t>(stop - s));
      out += stop - s;
      s = stop;
      if (lf != nullptr) {
        *out++ = '\r';
        *out++ = '\n';
        ++s;
      }
    }
    size_t bytes = static_cast<size_t>(out - staging_.get());
    if (!file_->Write(staging_.get(), bytes)) {
      failed_ = true;
      return false;
    }
    // Counts bytes as they lie in the file, so a written LF adds two.
    rawPosition_ += static_cast<int64_t>(bytes);
    n -= take;
  }
  return true;
}

bool TextFileBuf::FlushPutArea() {
  if (pbase() == nullptr) return true;
  size_t pending = static_cast<size_t>(pptr() - pbase());
  // Emptying the area first leaves its bytes in place for the write below; if that write fails,
  // they are not tried again.
  setp(area_.get(), area_.get() + kAreaSize);
  return pending == 0 || WriteTranslated(area_.get(), pending);
}

TextFileBuf::int_type TextFileBuf::overflow(int_type c) {
  if (file_ == nullptr) return traits_type::eof();
  if (pbase() == nullptr) {
    if (area_ == nullptr) area_.reset(new char[kAreaSize]);
    setp(area_.get(), area_.get() + kAreaSize);
  } else if (!FlushPutArea()) {
    return traits_type::eof();
  }
  // Called with eof there is no character to store, and not_eof turns the result into a success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

// A large piece of text is converted and written in chunks as it stands,
// never a character at a time.
std::streamsize TextFileBuf::xsputn(const char* s, std::streamsize n) {
  // Until overflow sets up the put area its room is 0, so a first piece of text goes straight to
  // the file.
  if (n <= epptr() - pptr()) {
    std::memcpy(pptr(), s, static_cast<size_t>(n));
    pbump(static_cast<int>(n));
    return n;
  }
  // Buffered text must go out before this piece to keep the order. A failure reports 0 even if
  // some chunks were already written.
  if (!FlushPutArea() || !WriteTranslated(s, static_cast<size_t>(n))) return 0;
  return n;
}

int TextFileBuf::sync() { return FlushPutArea() && !failed_ ? 0 : -1; }

TextFileBuf::pos_type TextFileBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
  if (file_ == nullptr) return pos_type(off_type(-1));
  if (dir == std::ios_base::cur) {
    // Only "where am I" with nothing buffered: that is all text mode can
    // answer exactly, and all that is asked of it.
    if (off != 0 || gptr() != egptr() || pendingCR_ || pptr() != pbase()) return pos_type(off_type(-1));
    return pos_type(rawPosition_);
  }
  // Pending output belongs at the old position, so it is written before the file moves.
  if (!FlushPutArea()) return pos_type(off_type(-1));
  setg(nullptr, nullptr, nullptr);
  pendingCR_ = false;
  int64_t position = file_->Seek(off, dir == std::ios_base::end);
  if (position < 0) return pos_type(off_type(-1));
  rawPosition_ = position;
  return pos_type(position);
}

TextFileBuf::pos_type TextFileBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}

namespace {

std::unique_ptr<platform::File> OpenOrNull(const std::string& path, platform::OpenMode mode,
                                           platform::OpenError* error) {
  return platform::CurrentPlatform().Open(path, mode, error);
}

}  // namespace

TextInputFile::TextInputFile(const std::string& path, bool createMissing)
    : std::istream(nullptr),
      buf_(OpenOrNull(path, createMissing ? platform::OpenMode::kRead : platform::OpenMode::kReadExisting,
                      &openError_)) {
  // The base is constructed before buf_, so it starts without a buffer and gets it here. init also
  // resets the stream state, so failbit has to be set after it.
  init(&buf_);
  if (!buf_.is_open()) setstate(std::ios_base::failbit);
}

TextInputFile::TextInputFile() : std::istream(nullptr), openError_(platform::OpenError::kOther), buf_(nullptr) {
  init(&buf_);
  setstate(std::ios_base::failbit);
}

TextOutputFile::TextOutputFile(const std::string& path)
    : std::ostream(nullptr), buf_(OpenOrNull(path, platform::OpenMode::kWriteTruncate, nullptr)) {
  init(&buf_);
  if (!buf_.is_open()) setstate(std::ios_base::failbit);
}

bool TextOutputFile::close() {
  // Closing a file that never opened, or closing twice, counts as a failure too.
  if (!buf_.close()) setstate(std::ios_base::badbit);
  return good();
}

}  // namespace corvalith
