// The base of the core's test fixtures: every test starts from the state a
// freshly loaded library has (the list, the configuration directory, the
// dialog's remembered values), with a temporary configuration directory that
// holds an empty signature directory, and the fake platform in front of the
// native one. The state is put back afterwards, so no test leaks into the next.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_dlg.hpp"
#include "core/signature_list.hpp"
#include "support/fake_platform.hpp"
#include "support/test_files.hpp"

namespace corvalith::test_support {

// Back to what the library holds once loaded, before start-up.
inline void ResetProcessState() {
  ResetSignatureState();
  advancedShown = false;
  defaultDelimiter.clear();
}

// SignatureList as a settings file naming `files` would leave it.
inline void UseList(const std::vector<std::string>& files, ChoiceMode mode = ChoiceMode::Random,
                    int32_t lastIndex = 0) {
  SignatureList.count = static_cast<int32_t>(files.size());
  ASSERT_TRUE(ReplaceSignatureFiles());
  if (!files.empty()) *SignatureList.files = files;
  SignatureList.mode = mode;
  SignatureList.lastIndex = lastIndex;
}

class CoreTest : public ::testing::Test {
 protected:
  explicit CoreTest(bool makeSignatureDir = true) {
    ResetProcessState();
    if (makeSignatureDir) MakeDirectory(signatureDir);
  }
  ~CoreTest() override { ResetProcessState(); }

  TempDir dir;  // the host's configuration directory
  const std::string signatureDir = dir / "Corvalith";
  const std::string settingsPath = signatureDir + "\\Corvalith.ini";
  FakePlatform fake;
};

}  // namespace corvalith::test_support
