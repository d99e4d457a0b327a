// Text-mode files, the same on every system: on reading each CR LF pair
// becomes one LF, on writing each LF becomes CR LF. Nothing else is changed
// (no Ctrl-Z end of file). The standard stream states (good, eof, fail) come
// from std::istream and std::ostream on top. They serve the settings file;
// a message and its signature take a byte path of their own
// (message_file.hpp).
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/platform.hpp"

namespace corvalith {

class TextFileBuf final : public std::streambuf {
 public:
  // Takes over `file`, which may be null (then every read and write fails).
  explicit TextFileBuf(std::unique_ptr<platform::File> file);
  ~TextFileBuf() override;

  bool is_open() const { return file_ != nullptr; }

  // Writes out what is buffered and closes the file; false when any write or
  // the close itself failed.
  bool close();

 protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  // Reads and converts into `dst` (room at least 2): the number of characters
  // delivered, 0 only at the end of the file or on an error.
  size_t ReadTranslated(char* dst, size_t room);
  // Converts and writes `n` characters; false when the file took not all.
  bool WriteTranslated(const char* s, size_t n);
  bool FlushPutArea();

  std::unique_ptr<platform::File> file_;
  // Made on first need and left as they are: a read or a write fills
  // them, and a settings file of a few lines touches a page, not 64 KiB.
  std::unique_ptr<char[]> area_;     // the get area when reading, the put area when writing
  std::unique_ptr<char[]> staging_;  // converted output on its way to the file
  int64_t rawPosition_ = 0;          // the file's own position, in bytes
  bool pendingCR_ = false;           // a CR ended the last raw read; the next byte decides
  bool failed_ = false;
};

// A file opened for reading in text mode. A missing file in an existing
// directory is created empty unless `createMissing` is false.
class TextInputFile final : public std::istream {
 public:
  TextInputFile(const std::string& path, bool createMissing);
  // A stream with no file behind it, failed from the start: what an attempt
  // on a path that cannot be valid gives.
  TextInputFile();
  platform::OpenError open_error() const { return openError_; }
  // Closes the file; false when a read met an error (or nothing was open).
  bool close() { return buf_.close(); }

 private:
  platform::OpenError openError_ = platform::OpenError::kNone;
  TextFileBuf buf_;
};

// A file opened for writing in text mode: created when missing, else emptied.
class TextOutputFile final : public std::ostream {
 public:
  explicit TextOutputFile(const std::string& path);
  // Flushes and closes; sets badbit and returns false when anything failed.
  bool close();

 private:
  TextFileBuf buf_;
};

}  // namespace corvalith
