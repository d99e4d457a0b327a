// A second process of the running test binary, for races and kills: it runs
// one test, which finds its task in an environment variable.
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::test_support {

class ChildProcess {
 public:
  // Starts this executable again with --gtest_filter=`test` and the
  // environment variable `variable` set to `value`.
  ChildProcess(const std::string& test, const char* variable, const std::string& value);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const;
  // Ends it at once, wherever it stands.
  void Kill();
  // Waits until it ends: its exit status, or -1 when it could not be had.
  int Wait();

 private:
#if defined(_WIN32)
  void* process_ = nullptr;
#else
  int pid_ = -1;
#endif
};

}  // namespace corvalith::test_support
