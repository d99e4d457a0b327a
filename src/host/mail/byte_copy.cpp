#include "host/mail/byte_copy.hpp"

#include <cerrno>
#include <vector>

#include "host/os/os.hpp"

namespace corvalith::host {

namespace {

// Drops each CR that a LF follows. A CR at the end of a chunk waits in
// `pendingCr` for the next one; `last` says there is none.
size_t CrLfToLf(char* bytes, size_t size, bool& pendingCr, bool last, std::vector<char>& out) {
  out.clear();
  if (pendingCr && (size == 0 || bytes[0] != '\n')) out.push_back('\r');
  pendingCr = false;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != '\r') {
      out.push_back(bytes[i]);
    } else if (i + 1 < size) {
      if (bytes[i + 1] != '\n') out.push_back('\r');
    } else if (last) {
      out.push_back('\r');
    } else {
      pendingCr = true;
    }
  }
  return out.size();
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
  std::vector<char> chunk(64 * 1024);
  std::vector<char> converted;
  bool pendingCr = false;
  for (;;) {
    errno = 0;
    size_t got = std::fread(chunk.data(), 1, chunk.size(), from);
    if (std::ferror(from)) return Fail(fault, true);
    bool last = got < chunk.size();
    const char* bytes = chunk.data();
    size_t size = got;
    if (lineEnds == LineEnds::kLf) {
      size = CrLfToLf(chunk.data(), got, pendingCr, last, converted);
      bytes = converted.data();
    }
    errno = 0;
    if (size > 0 && std::fwrite(bytes, 1, size, to) != size) return FailWrite(fault, to);
    if (last) break;
  }
  errno = 0;
  if (std::fflush(to) != 0) return FailWrite(fault, to);
  return true;
}

namespace {

// "cannot read NAME: cause" or "cannot write NAME: cause".
std::string Cannot(bool reading, const std::string& name, const std::string& cause) {
  return (reading ? "cannot read " : "cannot write ") + name + ": " + cause;
}

// `path` opened to be read (`reading`) or written anew; null with the reason.
std::FILE* Open(const std::string& path, bool reading, std::string& why) {
  std::FILE* file = std::fopen(path.c_str(), reading ? "rb" : "wb");
  if (file == nullptr) why = Cannot(reading, path, LastCause());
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
  std::FILE* in = Open(from, true, why);
  if (in == nullptr) return false;
  const bool ok = CopyNamed(in, from, to, toName, lineEnds, why);
  std::fclose(in);
  return ok;
}

bool MakeLinesLfInPlace(const std::string& path, const std::string& name, std::string& why) {
  std::FILE* in = Open(path, true, why);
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

bool SaveStream(std::FILE* from, const std::string& fromName, const std::string& path, LineEnds lineEnds,
                std::string& why) {
  std::FILE* out = Open(path, false, why);
  if (out == nullptr) return false;
  bool ok = CopyNamed(from, fromName, out, path, lineEnds, why);
  errno = 0;
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    why = Cannot(false, path, LastCause());
  }
  return ok;
}

}  // namespace corvalith::host
