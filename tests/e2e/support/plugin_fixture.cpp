/*
 * Loads the plug-in before each test and unloads it after, checking both times that no copy stays
 * in the process.
 */
#include "e2e/support/plugin_fixture.hpp"

#include "e2e/support/library_loaded.hpp"

namespace corvalith::test_support {

void PluginTest::SetUp() {
  ASSERT_FALSE(LibraryIsLoaded()) << "a copy of the plug-in is still loaded; its state would leak into this test";
  ASSERT_EQ(library_.Load(host::DefaultLibraryPath()), host::PluginLibrary::Status::kLoaded) << library_.error();
}

void PluginTest::TearDown() {
  library_.Unload();
  EXPECT_FALSE(LibraryIsLoaded()) << "the plug-in did not unload";
}

int32_t PluginTest::StartUp(const char* configDirectory) {
  int16_t count = 0;
  int16_t id = 0;
  char* description = nullptr;
  EmsIcon* icon = nullptr;
  int32_t result = ems().plugin_init(nullptr, configDirectory, nullptr, nullptr, &count, &description, &id, &icon);
  // The outputs go back through the plug-in's own free, and only the result code outlives the
  // call.
  ems().free(description);
  ems().free(icon);
  return result;
}

}  // namespace corvalith::test_support
