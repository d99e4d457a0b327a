// Text-mode files, the same on every system: on reading each CR LF pair
// becomes one LF, on writing each LF becomes CR LF. Nothing else is changed
// (no Ctrl-Z end of file). The standard stream states (good, eof, fail) come
// from std::istream and std::ostream on top.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/platform.hpp"

namespace corvalith {

class TextFileBuf final : public std::streambuf {
 public:
  // Takes over `file`, which may be null (then every read and write fails).
  explicit TextFileBuf(std::unique_ptr<platform::File> file);
  ~TextFileBuf() override;

  bool is_open() const { return file_ != nullptr; }

  // The file's bytes from the current position as they stand, CR LF pairs
  // kept, for a reader that takes each pair as one line feed itself: one
  // request fills `buffer` up to `size` or to the end of the file. The number
  // of bytes delivered, or -1 on a read error.
  int64_t ReadFileForm(char* buffer, size_t size);
  // Writes text held in the file's form: a CR LF pair goes out as it is, and
  // every other LF becomes CR LF, as text mode writes it. Long stretches go
  // to the file straight from `text`. False when the file took not all.
  bool WriteFileForm(const char* text, size_t size);
  // Writes out what is buffered and closes the file; false when any write or
  // the close itself failed.
  bool close();

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;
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
  // WriteFileForm's output: short pieces gather in staging_, long ones are
  // written where they stand.
  bool Emit(const char* data, size_t size, size_t& staged);
  bool PutBytes(const char* data, size_t size);

  std::unique_ptr<platform::File> file_;
  std::vector<char> area_;     // the get area when reading, the put area when writing
  std::vector<char> staging_;  // converted output on its way to the file
  int64_t rawPosition_ = 0;    // the file's own position, in bytes
  bool pendingCR_ = false;     // a CR ended the last raw read; the next byte decides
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
  // See TextFileBuf::ReadFileForm.
  int64_t read_file_form(char* buffer, size_t size) { return buf_.ReadFileForm(buffer, size); }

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
  // See TextFileBuf::WriteFileForm; sets badbit when it fails.
  void write_file_form(const char* text, size_t size);

 private:
  TextFileBuf buf_;
};

}  // namespace corvalith
