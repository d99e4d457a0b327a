// What a user sees in the DLL's properties, and the icons' sizes.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/session/plugin_library.hpp"

namespace corvalith::test_support {
namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data only: the resources can be read, but none of the DLL's code runs.
    module_ = LoadLibraryExA(host::DefaultLibraryPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }
  HMODULE module_ = nullptr;
};

// Needs no loaded module, since the version functions take the file's path; hence a plain TEST
// without the fixture.
TEST(VersionBlockTest, CarriesTheProductsNamesAndVersion) {
  std::string path = host::DefaultLibraryPath();
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

  // VerQueryValueA hands back pointers into block, here and in the loop below, so block must
  // outlive them and nothing is freed separately.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1, 0));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(1, 0));

  const std::pair<const char*, const char*> strings[] = {
      {"Comments", "Corvalith v1.01"},
      {"FileDescription", "CORVALITH DLL"},
      {"InternalName", "CORVALITH"},
      {"OriginalFilename", "CORVALITH.DLL"},
      {"ProductName", "CORVALITH Dynamic Link Library"},
  };
  for (const auto& [name, expected] : strings) {
    char* value = nullptr;
    // String values are looked up by a path that names the language and code page in hex, then the
    // key; strings stored under another pair would not be found.
    std::string query = std::string("\\StringFileInfo\\040904b0\\") + name;
    ASSERT_TRUE(VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) << name;
    EXPECT_STREQ(value, expected) << name;
  }
}

TEST_F(ResourcesTest, IconsHaveTheirSizesAndSixteenColours) {
  const struct {
    int id;
    int size;
  } icons[] = {{129, 32}, {131, 16}};
  for (const auto& icon : icons) {
    HRSRC group = FindResourceA(module_, MAKEINTRESOURCEA(icon.id), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr) << icon.id;
    // The pointer refers to the mapped module and stays valid until TearDown frees it, so there is
    // nothing to release here.
    const BYTE* directory = static_cast<const BYTE*>(LockResource(LoadResource(module_, group)));
    ASSERT_NE(directory, nullptr);
    // The group's header, then one 14-byte entry: width, height, colours.
    EXPECT_EQ(*reinterpret_cast<const WORD*>(directory + 4), 1) << "one image in icon " << icon.id;
    // The header takes six bytes, with the image count at offset 4, so the entry's width, height
    // and colour count are bytes 6, 7 and 8.
    EXPECT_EQ(directory[6], icon.size) << icon.id;
    EXPECT_EQ(directory[7], icon.size) << icon.id;
    EXPECT_EQ(directory[8], 16) << icon.id;
  }
}

}  // namespace
}  // namespace corvalith::test_support
