// A process killed while it writes the settings must leave the old file or
// the new one, never a mix of the two. A child writes two lists in turn,
// for ever; the test kills it at random moments and looks at the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "platform/platform.hpp"
#include "support/test_files.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace corvalith {
namespace {

constexpr const char kPathVariable[] = "CORVALITH_KILL_TEST_SETTINGS";

// Big enough that one write takes a few milliseconds, so that most kills
// land in the middle of one.
void FillList(char tag) {
  SignatureList.count = 20000;
  ReplaceSignatureFiles();
  for (int32_t i = 0; i < SignatureList.count; ++i) {
    (*SignatureList.files)[static_cast<size_t>(i)] = std::string(1, tag) + "-signature-" + std::to_string(i) + ".txt";
  }
  SignatureList.mode = tag == 'a' ? ChoiceMode::Random : ChoiceMode::Sequential;
  SignatureList.lastIndex = tag == 'a' ? 1 : 2;
}

std::string ListBytes(char tag, const std::string& scratch) {
  FillList(tag);
  EXPECT_TRUE(WriteSettings(scratch));
  return testing::ReadBytes(scratch);
}

[[noreturn]] void WriteForever(const std::string& path) {
  for (char tag = 'a';; tag = tag == 'a' ? 'b' : 'a') {
    FillList(tag);
    WriteSettings(path);
  }
}

#if defined(_WIN32)
class Writer {
 public:
  explicit Writer(const std::string& path) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    SetEnvironmentVariableA(kPathVariable, path.c_str());
    // The same test, which becomes the writer when it finds the variable.
    std::string command =
        std::string("\"") + self + "\" --gtest_filter=SettingsKill.KilledWriterLeavesTheOldOrTheNewFile";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_);
    SetEnvironmentVariableA(kPathVariable, nullptr);
  }
  bool started() const { return started_; }
  void Kill() {
    TerminateProcess(info_.hProcess, 9);
    WaitForSingleObject(info_.hProcess, 10000);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};
#else
class Writer {
 public:
  explicit Writer(const std::string& path) : pid_(fork()) {
    if (pid_ == 0) WriteForever(path);
  }
  bool started() const { return pid_ > 0; }
  void Kill() {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_;
};
#endif

TEST(SettingsKill, KilledWriterLeavesTheOldOrTheNewFile) {
  if (const char* path = std::getenv(kPathVariable)) WriteForever(path);
  testing::TempDir dir;
  const std::string path = dir / "Corvalith.ini";
  const std::string a = ListBytes('a', dir / "a.ini");
  const std::string b = ListBytes('b', dir / "b.ini");
  ResetSignatureState();

  std::mt19937 random(std::random_device{}());
#if defined(_WIN32)
  const int rounds = 8;  // starting a process under Wine takes a while
#else
  const int rounds = 40;
#endif
  // Once the child has begun to write, a few milliseconds more: one or two
  // lists, so the kill falls anywhere in a write or between two.
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int interrupted = 0;
  for (int round = 0; round < rounds; ++round) {
    testing::WriteBytes(path, a);
    platform::NativePlatform().Remove(path + ".new");
    Writer writer(path);
    ASSERT_TRUE(writer.started());
    // However slowly the child starts (Wine, a loaded machine), the kill
    // comes only once it writes.
    for (int waited = 0; !testing::FileExists(path + ".new") && waited < 60000; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    writer.Kill();

    bool exists = false;
    const std::string bytes = testing::ReadBytes(path, &exists);
    ASSERT_TRUE(exists) << "round " << round;
    ASSERT_TRUE(bytes == a || bytes == b) << "round " << round << ": " << bytes.size() << " bytes, neither list";
    // A temporary file that is there and is not a whole list shows that the
    // kill came in the middle of a write.
    bool left = false;
    std::string partial = testing::ReadBytes(path + ".new", &left);
    if (left && partial != a && partial != b) ++interrupted;
  }
  RecordProperty("interrupted", interrupted);
  // Not one kill in the middle of a write would prove nothing.
  EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace corvalith
