#include "host/mail/byte_copy.hpp"

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/os/os.hpp"

namespace corvalith::host {

namespace {

// Drops, in place, each CR that a LF follows, and gives the size left.
// memchr finds the next CR a word or a vector at a time, and the bytes
// between two dropped CRs move as one block, so a large message is not
// handled a byte at a time. A CR at the very end is kept back unless this
// is the `last` piece: `heldCr` then says the next piece decides it.
size_t DropCrBeforeLf(char* bytes, size_t size, bool last, bool& heldCr) {
  const char* const end = bytes + size;
  const char* stop = end;  // where the kept bytes end
  char* kept = bytes;      // where the next kept block goes
  const char* block = bytes;
  const char* search = bytes;
  heldCr = false;
  while (const char* cr = static_cast<const char*>(std::memchr(search, '\r', static_cast<size_t>(end - search)))) {
    if (cr + 1 == end) {
      heldCr = !last;
      if (heldCr) stop = cr;
      break;
    }
    if (cr[1] == '\n') {
      const size_t length = static_cast<size_t>(cr - block);
      if (kept != block) std::memmove(kept, block, length);
      kept += length;
      block = cr + 1;
    }
    search = cr + 1;
  }
  const size_t length = static_cast<size_t>(stop - block);
  if (kept != block) std::memmove(kept, block, length);
  return static_cast<size_t>(kept + length - bytes);
}

// The C library's text for the last error; a stream may fail without
// setting errno, and then it is an I/O error.
std::string LastCause() { return os::LastError().message(); }

bool Fail(CopyFault& fault, bool inRead) {
  fault.inRead = inRead;
  fault.why = LastCause();
  return false;
}

// A failed write, now carried by `fault` for the caller to report: the
// stream's own mark of it is taken off, so that the last check of standard
// output (main's) does not say it a second time.
bool FailWrite(CopyFault& fault, std::FILE* to) {
  Fail(fault, false);
  std::clearerr(to);
  return false;
}

// The pieces of a copy, read one after another into one buffer; made LF
// as they come when asked. One byte before each piece holds a CR kept back
// from the one before, which then goes in front of it.
class Pieces {
 public:
  static constexpr size_t kSize = 256 * 1024;

  // Left unfilled: only the pages that a piece reaches are ever touched, so
  // a small message costs a page or two of memory, not the whole buffer.
  explicit Pieces(LineEnds lineEnds) : buffer_(new char[1 + kSize]), lf_(lineEnds == LineEnds::kLf) {}

  // Where the next piece is read to, kSize bytes.
  char* Space() { return buffer_.get() + 1; }

  // The piece of `got` bytes just read, made ready to write: its start in
  // `bytes`, and its size. `last`: nothing follows it.
  size_t Ready(size_t got, bool last, char*& bytes) {
    bytes = Space();
    if (!lf_) return got;
    if (heldCr_) {
      *--bytes = '\r';
      ++got;
    }
    return DropCrBeforeLf(bytes, got, last, heldCr_);
  }

 private:
  std::unique_ptr<char[]> buffer_;
  bool lf_;
  bool heldCr_ = false;
};

}  // namespace

bool CopyStream(std::FILE* from, std::FILE* to, LineEnds lineEnds, CopyFault& fault) {
  // Bytes as they are go from file to file, or to a pipe, inside the
  // kernel, as cat does: a large message is not copied through here twice.
  if (lineEnds == LineEnds::kAsTheyAre) {
    errno = 0;
    if (std::fflush(to) != 0) return FailWrite(fault, to);
    bool copied = false;
    // Taken for the write side: a full disk, a closed pipe; the sources are
    // files of this run's own or IN, which has just been read.
    if (std::error_code error = os::CopyInKernel(fileno(from), fileno(to), copied)) {
      fault = {false, error.message()};
      return false;
    }
    if (copied) return true;
  }
  Pieces pieces(lineEnds);
  for (;;) {
    errno = 0;
    const size_t got = std::fread(pieces.Space(), 1, Pieces::kSize, from);
    if (std::ferror(from)) return Fail(fault, true);
    const bool last = got < Pieces::kSize;
    char* bytes = nullptr;
    const size_t size = pieces.Ready(got, last, bytes);
    errno = 0;
    if (size > 0 && std::fwrite(bytes, 1, size, to) != size) return FailWrite(fault, to);
    if (last) break;
  }
  errno = 0;
  if (std::fflush(to) != 0) return FailWrite(fault, to);
  return true;
}

void MakeLf(std::string& bytes) {
  bool heldCr = false;
  bytes.resize(DropCrBeforeLf(bytes.data(), bytes.size(), true, heldCr));
}

namespace {

// "cannot read NAME: cause" or "cannot write NAME: cause".
std::string Cannot(bool reading, const std::string& name, const std::string& cause) {
  return (reading ? "cannot read " : "cannot write ") + name + ": " + cause;
}

// `path` opened to be read; null with the reason.
std::FILE* OpenToRead(const std::string& path, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) why = Cannot(true, path, LastCause());
  return file;
}

}  // namespace

bool CopyNamed(std::FILE* from, const std::string& fromName, std::FILE* to, const std::string& toName,
               LineEnds lineEnds, std::string& why) {
  CopyFault fault;
  if (CopyStream(from, to, lineEnds, fault)) return true;
  why = Cannot(fault.inRead, fault.inRead ? fromName : toName, fault.why);
  return false;
}

bool CopyFileTo(const std::string& from, std::FILE* to, const std::string& toName, LineEnds lineEnds,
                std::string& why) {
  std::FILE* in = OpenToRead(from, why);
  if (in == nullptr) return false;
  const bool ok = CopyNamed(in, from, to, toName, lineEnds, why);
  std::fclose(in);
  return ok;
}

bool MakeLinesLfInPlace(const std::string& path, const std::string& name, std::string& why) {
  std::FILE* in = OpenToRead(path, why);
  if (in == nullptr) return false;
  std::FILE* out = std::fopen(path.c_str(), "r+b");
  bool ok = out != nullptr && CopyNamed(in, name, out, name, LineEnds::kLf, why);
  if (out == nullptr) why = Cannot(false, name, LastCause());
  if (ok) {
    if (std::error_code error = os::TruncateHere(out)) {
      ok = false;
      why = Cannot(false, name, error.message());
    }
  }
  if (out != nullptr && std::fclose(out) != 0 && ok) {
    ok = false;
    why = Cannot(false, name, LastCause());
  }
  std::fclose(in);
  return ok;
}

bool SaveStream(std::FILE* from, const std::string& fromName, const std::string& path, const std::string& toName,
                LineEnds lineEnds, std::string& why) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    why = Cannot(false, toName, LastCause());
    return false;
  }
  bool ok = CopyNamed(from, fromName, out, toName, lineEnds, why);
  errno = 0;
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    why = Cannot(false, toName, LastCause());
  }
  return ok;
}

}  // namespace corvalith::host
