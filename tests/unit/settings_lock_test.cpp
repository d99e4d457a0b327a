// The settings lock never waits without end, and no message box waits
// while it is held. A second process of this test binary holds the lock
// and never gives it up, as one stopped inside it would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/file_lock.hpp"
#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "platform/platform.hpp"
#include "support/child_process.hpp"
#include "support/core_test.hpp"
#include "support/test_files.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;
using Entries = std::optional<std::vector<std::string>>;

constexpr const char kHoldVariable[] = "CORVALITH_LOCK_TEST_HOLD";

// Shortens the wait for the test, and puts the bound back after it.
class ShortWait {
 public:
  explicit ShortWait(std::chrono::milliseconds bound) { SetLockWaitBound(bound); }
  ~ShortWait() { SetLockWaitBound(kLockWaitBound); }
};

class SettingsLockTest : public test_support::CoreTest {
 protected:
  // Another process takes the lock of the settings file and keeps it.
  void HoldTheLockElsewhere() {
    holder_ =
        std::make_unique<test_support::ChildProcess>("SettingsLockTest.HeldElsewhere*", kHoldVariable, settingsPath);
    ASSERT_TRUE(holder_->started());
    for (int waited = 0; !test_support::FileExists(settingsPath + ".held") && waited < 60000; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(test_support::FileExists(settingsPath + ".held"));
  }
  ShortWait wait{std::chrono::milliseconds(200)};
  std::unique_ptr<test_support::ChildProcess> holder_;
};

// Child: holds the lock of the settings path it is given until it is killed.
void HoldForever(const std::string& path) {
  FileLock lock(path);
  if (lock.state() != FileLock::State::kHeld) std::exit(1);
  test_support::WriteBytes(path + ".held", "");
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST_F(SettingsLockTest, HeldElsewhereStartUpReadsWithoutItAndSavesAreRefused) {
  if (const char* path = std::getenv(kHoldVariable)) HoldForever(path);
  const std::string current = CrLf({"Corvalith v1.01 INI", "1", "sequential", "0", "a.txt"});
  test_support::WriteBytes(settingsPath, current);
  HoldTheLockElsewhere();

  EXPECT_EQ(ReadSettings(signatureDir), 1);
  EXPECT_EQ(SignatureList.files, Entries({"a.txt"}));
  test_support::UseList({"b.txt"});
  EXPECT_FALSE(WriteSettings(settingsPath));
  EXPECT_EQ(test_support::ReadBytes(settingsPath), current);

  // An older file is read, and upgraded by a later start-up, not this one.
  const std::string older = CrLf({"1", "old.txt"});
  test_support::WriteBytes(settingsPath, older);
  EXPECT_EQ(ReadSettings(signatureDir), 1);
  EXPECT_EQ(SignatureList.files, Entries({"old.txt"}));
  EXPECT_EQ(test_support::ReadBytes(settingsPath), older);
  EXPECT_FALSE(test_support::FileExists(settingsPath + ".bak"));

  // Once it is free, the dialog's next OK saves.
  holder_.reset();
  test_support::UseList({"b.txt"});
  EXPECT_TRUE(WriteSettings(settingsPath));
}

// A lock on one path taken while this process holds another's is a lock
// of its own, not a re-entry.
TEST_F(SettingsLockTest, ReentryIsPerPath) {
  const std::string other = dir / "Other.ini";
  FileLock first(other);
  FileLock second(settingsPath);
  ASSERT_EQ(second.state(), FileLock::State::kHeld);
  auto probe = platform::NativePlatform().OpenLock(settingsPath + ".lock");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->TryTake(), platform::LockAttempt::kBusy);
  {
    FileLock again(settingsPath);
    EXPECT_EQ(again.state(), FileLock::State::kHeld);
  }
  EXPECT_EQ(probe->TryTake(), platform::LockAttempt::kBusy);  // still held by `second`
}

// The native platform, but each message box looks at whether this
// process still holds the settings lock while the box is up.
class LockProbe final : public platform::Platform {
 public:
  explicit LockProbe(std::string lockPath) : lockPath_(std::move(lockPath)) { platform::SetPlatform(this); }
  ~LockProbe() override { platform::SetPlatform(nullptr); }

  void ShowMessage(const char* text) override {
    auto lock = OpenLock(lockPath_);
    shown.push_back(std::string(text) + (lock != nullptr && lock->TryTake() == platform::LockAttempt::kTaken
                                             ? ""
                                             : " (while the lock was held)"));
  }

  std::vector<std::string> shown;

 private:
  std::string lockPath_;
};

TEST_F(SettingsLockTest, MessagesWaitUntilTheLockIsGivenUp) {
  // A current file that ends after its count, then an older one: the read
  // errors, the upgrade's message, all in the order they arose.
  test_support::WriteBytes(settingsPath, CrLf({"Corvalith v1.01 INI", "2"}));
  {
    LockProbe probe(settingsPath + ".lock");
    ReadSettings(signatureDir);
    EXPECT_EQ(probe.shown, std::vector<std::string>({"\xA1"
                                                     "Error reading INI file!",
                                                     "\xA1"
                                                     "Error reading INI file!"}));
  }
  test_support::WriteBytes(settingsPath, "x\r\n");
  {
    LockProbe probe(settingsPath + ".lock");
    ReadSettings(signatureDir);
    EXPECT_EQ(probe.shown, std::vector<std::string>({"\xA1"
                                                     "Error reading INI file!",
                                                     "Updating Corvalith v1.0 INI file"}));
  }
}

}  // namespace
}  // namespace corvalith
