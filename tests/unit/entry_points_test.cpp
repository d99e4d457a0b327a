// The entry points' own promises over the core, called as the host calls
// them: the dialog's answer is 0 whatever happened in it, a translation that
// throws answers 1, and what is handed out is given back by ems_free (the
// sanitizer build's leak check sees a block it does not free).
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "core/signature_list.hpp"
#include "plugin/config_toolkit.hpp"
#include "plugin/host_interface.hpp"
#include "support/core_test.hpp"
#include "unit/fake_dialog_toolkit.hpp"

namespace corvalith {

namespace {
// The toolkit the next ems_plugin_config runs on.
std::function<std::unique_ptr<DialogToolkit>()> nextToolkit;
}  // namespace

// The plug-in's own factory is part of the library; the tests make theirs.
std::unique_ptr<DialogToolkit> MakeConfigToolkit() { return nextToolkit(); }

namespace {

using test_support::CrLf;

class EntryPointsTest : public test_support::CoreTest {
 protected:
  test_support::CurrentDirectoryGuard cwd;
};

TEST_F(EntryPointsTest, ConfigAnswersDoneWhateverTheUserDid) {
  struct Case {
    const char* name;
    int button;
    bool saveFails;
  };
  const Case cases[] = {{"Ok", dialog_ids::kOk, false},
                        {"Cancel", dialog_ids::kCancel, false},
                        {"OkThatCannotSave", dialog_ids::kOk, true}};
  for (const Case& c : cases) {
    fake.faults.clear();
    if (c.saveFails) fake.Fail(test_support::Operation::kReplace, "", 1, true);
    bool ran = false;
    nextToolkit = [&] {
      ran = true;
      auto toolkit = std::make_unique<test_support::FakeDialogToolkit>();
      toolkit->script = {test_support::FakeDialogToolkit::Press(c.button)};
      return toolkit;
    };
    EXPECT_EQ(ems_plugin_config(nullptr, dir.path().c_str(), nullptr, nullptr), 0) << c.name;
    EXPECT_TRUE(ran) << c.name;
  }
  // Nothing thrown inside reaches the host, and the answer stays 0.
  nextToolkit = []() -> std::unique_ptr<DialogToolkit> { throw std::bad_alloc(); };
  EXPECT_EQ(ems_plugin_config(nullptr, dir.path().c_str(), nullptr, nullptr), 0);
}

// A platform whose every file open throws, as an allocation deep inside
// the system may.
class ThrowingPlatform final : public platform::Platform {
 public:
  explicit ThrowingPlatform(test_support::FakePlatform& fake) : fake_(fake) { platform::SetPlatform(this); }
  ~ThrowingPlatform() override { platform::SetPlatform(&fake_); }
  std::unique_ptr<platform::File> Open(const std::string&, platform::OpenMode, platform::OpenError*) override {
    throw std::bad_alloc();
  }

 private:
  test_support::FakePlatform& fake_;
};

TEST_F(EntryPointsTest, TranslationThatThrowsAnswersFailed) {
  test_support::WriteBytes(dir / "in.txt", CrLf({"Hello"}));
  test_support::UseList({"sig.txt"});
  char* message = nullptr;
  int32_t code = -1;
  ThrowingPlatform throwing(fake);
  EXPECT_EQ(ems_translate_file(nullptr, nullptr, nullptr, nullptr, (dir / "in.txt").c_str(), nullptr, nullptr, nullptr,
                               nullptr, (dir / "out.txt").c_str(), nullptr, nullptr, &message, &code),
            1);
  EXPECT_EQ(message, nullptr);
  EXPECT_EQ(code, -1);
}

TEST_F(EntryPointsTest, FreeGivesBackWhatStartUpHandedOut) {
  char* description = nullptr;
  EmsIcon* icon = nullptr;
  ASSERT_EQ(ems_plugin_init(nullptr, dir.path().c_str(), nullptr, nullptr, nullptr, &description, nullptr, &icon), 0);
  ASSERT_NE(description, nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(ems_free(description), 0);
  EXPECT_EQ(ems_free(icon), 0);
  EXPECT_EQ(ems_free(nullptr), 0);
}

}  // namespace
}  // namespace corvalith
