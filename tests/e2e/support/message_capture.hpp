// Catches what the plug-in shows the user while it runs. On POSIX messages
// are lines on standard error; under Windows they are real message boxes,
// which a watcher thread reads and dismisses with OK.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace corvalith::testing {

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

// A Windows-1252 message as the platform shows it: unchanged in a message
// box, in the locale's encoding (UTF-8 in these tests) on standard error.
std::string Displayed(const std::string& windows1252);

}  // namespace corvalith::testing
