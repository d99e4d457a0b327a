// A message's own path through files, beside the settings' text mode: the
// whole file is read by one request into one buffer from the platform, as
// it stands, and pieces go out with every lone line feed completed to a CR
// LF pair (line_ends.hpp). The output is written 512 KiB at a time,
// each piece right after it was scanned: copied to the file while it is
// still in the processor's caches rather than from a message-sized buffer
// long since evicted from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/platform.hpp"

namespace corvalith {

// The length of `file` in bytes, by moving to its end and back to its start;
// -1 when it cannot be moved.
int64_t ByteLength(platform::File& file);

// Gives a buffer back to the platform, with the size it was allocated with.
struct TextRelease {
  size_t size = 0;
  void operator()(char* text) const;
};

// A buffer of the platform's (AllocateText), given back when it goes.
using TextBuffer = std::unique_ptr<char, TextRelease>;

// A buffer of `size` bytes from the platform; empty when it cannot be had.
TextBuffer AllocateTextBuffer(size_t size);

// A whole file's bytes, in a buffer of the platform's one byte longer than
// the file, with a NUL after the last byte read.
class FileBytes {
 public:
  // Room for `length` bytes and the NUL; false when it cannot be had (a
  // length beyond what this process can address included).
  bool Allocate(int64_t length);
  // One read request for the whole length; the bytes delivered count (fewer
  // when the file has shrunk since its length was taken). False when the
  // read met an error.
  bool ReadFrom(platform::File& file);

  std::string_view view() const { return {buffer_.get(), size_}; }

 private:
  TextBuffer buffer_;
  size_t size_ = 0;
};

// Writes to `file` in its form on disk: a CR LF pair goes out as it is, and
// every other LF becomes CR LF, so the file reads back as text mode would
// have written the text. Long stretches go to the file straight from the
// caller's bytes; short ones are gathered first.
class LineEndWriter {
 public:
  // `given`: the most bytes all calls together will hand over, a line break
  // counting 2. The gathered output takes no more memory than they can
  // need: a small message's is a small heap block, a large one's a few
  // pieces' worth.
  explicit LineEndWriter(platform::File& file, size_t given = SIZE_MAX);

  // `bytes` with its lone line feeds completed; a LF at the start of `bytes`
  // is a lone one.
  void Write(std::string_view bytes);
  // One line break, CR LF.
  void WriteLineBreak();
  // Hands on what is gathered. False when any write failed; after the first
  // failure nothing more is written.
  bool Finish();

 private:
  void Emit(const char* data, size_t size);
  // Room for `size` more bytes in staging_, flushing it when full; false
  // once a write or the memory failed.
  bool Reserve(size_t size);
  // Copies the rest of `piece` from `at` into staging_ with its lone line
  // feeds completed; where it ends.
  size_t CompleteRest(std::string_view piece, size_t at);
  void Flush();

  platform::File& file_;
  const size_t stagingSize_;
  TextBuffer staging_;  // from the platform on first need
  size_t staged_ = 0;
  bool failed_ = false;
};

}  // namespace corvalith
