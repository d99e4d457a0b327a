// End-to-end tests load the built plug-in exactly as a host does, a fresh
// copy for every test (its state lives as long as the library is loaded).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "e2e/support/message_capture.hpp"
#include "host/session/plugin_library.hpp"
#include "support/test_files.hpp"

namespace corvalith::test_support {

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const host::EntryPoints& ems() const { return library_.ems(); }

  // Start-up with `configDirectory`, every output given back at once.
  int32_t StartUp(const char* configDirectory);
  int32_t StartUp() { return StartUp(dir.path().c_str()); }

  std::string SignatureDir() const { return dir / "Corvalith"; }
  std::string SettingsPath() const { return dir / "Corvalith\\Corvalith.ini"; }

  CurrentDirectoryGuard cwd;  // start-up changes the current directory
  TempDir dir;                // the host's configuration directory
  UnexpectedMessageGuard unexpectedMessages;

 private:
  host::PluginLibrary library_;
};

}  // namespace corvalith::test_support
