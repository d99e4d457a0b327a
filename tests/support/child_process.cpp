/*
 * Starts the running test binary again with a filter for one test and one variable set, then ends
 * it or collects its exit status. Both halves keep a single handle or id that tells whether there
 * is a process to act on. On POSIX a wait gives the id up, so started() is false afterwards; on
 * Windows the handle stays until the destructor.
 */
#include "support/child_process.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

namespace corvalith::test_support {

#if defined(_WIN32)

ChildProcess::ChildProcess(const std::string& test, const char* variable, const std::string& value) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // With a null environment block the child inherits this process's variables, so it must be set
  // before CreateProcessA.
  SetEnvironmentVariableA(variable, value.c_str());
  std::string command = std::string("\"") + self + "\" --gtest_filter=" + test;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
  SetEnvironmentVariableA(variable, nullptr);
}

ChildProcess::~ChildProcess() {
  if (process_ != nullptr) {
    Kill();
    CloseHandle(process_);
  }
}

bool ChildProcess::started() const { return process_ != nullptr; }

void ChildProcess::Kill() {
  if (process_ == nullptr) return;
  TerminateProcess(process_, 9);
  WaitForSingleObject(process_, 10000);
}

int ChildProcess::Wait() {
  if (process_ == nullptr) return -1;
  WaitForSingleObject(process_, INFINITE);
  DWORD code = 0;
  return GetExitCodeProcess(process_, &code) ? static_cast<int>(code) : -1;
}

#else

ChildProcess::ChildProcess(const std::string& test, const char* variable, const std::string& value) {
  std::string filter = "--gtest_filter=" + test;
  pid_ = fork();
  if (pid_ == 0) {
    setenv(variable, value.c_str(), 1);
    execl("/proc/self/exe", "child", filter.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    Kill();
  }
}

bool ChildProcess::started() const { return pid_ > 0; }

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  Wait();
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t done = waitpid(pid_, &status, 0);
  // The system may reuse a reaped id, so a later Kill must not signal it.
  pid_ = -1;
  if (done < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace corvalith::test_support
