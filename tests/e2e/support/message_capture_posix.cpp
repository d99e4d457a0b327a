/*
 * Captures standard error by pointing descriptor 2 at a temporary file, so output written below
 * stdio is caught too. Stop puts the saved descriptor back, then reads the file and splits it into
 * lines. The guard does nothing here.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "e2e/support/message_capture.hpp"

namespace corvalith::test_support {

class MessageCapture::Impl {
 public:
  Impl() {
    // Pushes out text buffered earlier, so it goes to the old destination and not into the
    // capture.
    std::fflush(stderr);
    saved_ = dup(2);
    char name[] = "/tmp/corvalith-stderr-XXXXXX";
    file_ = mkstemp(name);
    // Only the name goes; the data lives until file_ is closed, so no file is left behind.
    unlink(name);
    dup2(file_, 2);
  }

  std::vector<std::string> Stop() {
    std::vector<std::string> lines;
    // A negative saved_ marks a finished capture, so the destructor's call after an explicit Stop
    // does nothing.
    if (saved_ < 0) return lines;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
    std::string text;
    char chunk[4096];
    lseek(file_, 0, SEEK_SET);
    for (ssize_t got; (got = read(file_, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
    close(file_);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  ~Impl() { Stop(); }

 private:
  int saved_ = -1;
  int file_ = -1;
};

MessageCapture::MessageCapture() : impl_(std::make_unique<Impl>()) {}
MessageCapture::~MessageCapture() = default;
std::vector<std::string> MessageCapture::Stop() { return impl_->Stop(); }

UnexpectedMessageGuard::UnexpectedMessageGuard() = default;
UnexpectedMessageGuard::~UnexpectedMessageGuard() = default;

// Windows-1252 agrees with Latin-1 on every byte the plug-in's texts use.
std::string Displayed(const std::string& windows1252) {
  std::string utf8;
  for (unsigned char c : windows1252) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      // Two-byte UTF-8: for A1, the top two bits give C2 and the low six give A1.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

}  // namespace corvalith::test_support
