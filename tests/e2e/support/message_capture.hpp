// Catches what the plug-in shows the user while it runs. On POSIX messages
// are lines on standard error; under Windows they are real message boxes,
// which a hook on the test's thread reads and dismisses with OK as each
// comes up.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace corvalith::test_support {

class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  // Stops catching; the texts in the order shown, as the user saw them.
  std::vector<std::string> Stop();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// While one lives, a message box that no MessageCapture is catching fails
// the running test at once and is dismissed, where it would otherwise wait
// for a click until the test runner gave up on the test. Every end-to-end
// test holds one; on POSIX a message never waits, and it does nothing.
class UnexpectedMessageGuard {
 public:
  UnexpectedMessageGuard();
  ~UnexpectedMessageGuard();
  UnexpectedMessageGuard(const UnexpectedMessageGuard&) = delete;
  UnexpectedMessageGuard& operator=(const UnexpectedMessageGuard&) = delete;
};

// A Windows-1252 message as the platform shows it: unchanged in a message
// box, in the locale's encoding (UTF-8 in these tests) on standard error.
std::string Displayed(const std::string& windows1252);

}  // namespace corvalith::test_support
