/*
 * Calls the plug-in's translator queries through its entry points and checks the result codes, the
 * outputs written and the ownership of the blocks handed out. The fixture loads a fresh library
 * for each test. A result of 3 marks an id that names no translator, while can_translate answers a
 * valid id with 10 or 2, depending on the context bits.
 */
#include <cstring>

#include "e2e/support/plugin_fixture.hpp"

namespace corvalith::test_support {
namespace {

using TranslatorQueriesTest = PluginTest;

TEST_F(TranslatorQueriesTest, DescribesTranslatorOne) {
  int32_t type = 0;
  int32_t subtype = 0;
  uint32_t flags = 0;
  char* first = nullptr;
  char* second = nullptr;
  EmsIcon* icon = nullptr;
  ASSERT_EQ(ems().translator_info(nullptr, 1, &type, &subtype, &flags, &first, &icon), 0);
  ASSERT_EQ(ems().translator_info(nullptr, 1, nullptr, nullptr, nullptr, &second, nullptr), 0);
  EXPECT_EQ(type, 16);
  EXPECT_EQ(subtype, 1);
  EXPECT_EQ(flags, 0xC14u);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "Corvalith");
  EXPECT_NE(first, second) << "every call hands out a fresh copy";
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(*icon, nullptr);

  // The translator's icon is its own, not the plug-in's.
  EmsIcon* pluginIcon = nullptr;
  ems().plugin_init(nullptr, dir.path().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, &pluginIcon);
  ASSERT_NE(pluginIcon, nullptr);
  EXPECT_NE(*pluginIcon, nullptr);
  EXPECT_NE(*pluginIcon, *icon);

  // Each block is given back on its own, the icons included, and only after the comparisons that
  // read them.
  for (void* block : {static_cast<void*>(first), static_cast<void*>(second), static_cast<void*>(icon),
                      static_cast<void*>(pluginIcon)}) {
    EXPECT_EQ(ems().free(block), 0);
  }
}

TEST_F(TranslatorQueriesTest, NullOutputsAreSkipped) {
  EXPECT_EQ(ems().translator_info(nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(TranslatorQueriesTest, InvalidIdsWriteNothingAndOnlyTheLow16BitsCount) {
  // The id is the low 16 bits of its slot, taken as signed.
  for (int32_t id : {0, -1, 2, 0x7FFF, 0x10000, static_cast<int32_t>(0xFFFF)}) {
    // Values set beforehand reveal a write that must not happen: translator 1 reports none of
    // these numbers, and the address 1 is only compared, not read.
    int32_t type = 77;
    int32_t subtype = 77;
    uint32_t flags = 77;
    char* description = reinterpret_cast<char*>(0x1);
    EmsIcon* icon = reinterpret_cast<EmsIcon*>(0x1);
    EXPECT_EQ(ems().translator_info(nullptr, id, &type, &subtype, &flags, &description, &icon), 3) << id;
    EXPECT_EQ(type, 77);
    EXPECT_EQ(subtype, 77);
    EXPECT_EQ(flags, 77u);
    EXPECT_EQ(description, reinterpret_cast<char*>(0x1));
    EXPECT_EQ(icon, reinterpret_cast<EmsIcon*>(0x1));
    EXPECT_EQ(ems().can_translate(nullptr, 0x10, id, nullptr, nullptr, nullptr, nullptr, nullptr), 3) << id;
  }
  // The low 16 bits of 0x10001 are 1, so this counts as id 1; above, 0x10000 gives 0 and 0xFFFF
  // gives -1.
  EXPECT_EQ(ems().translator_info(nullptr, 0x10001, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(TranslatorQueriesTest, AppliesWhereTheFlagsSay) {
  // The flags 0xC14 are 0x800 + 0x400 + 0x10 + 0x4. A context that shares at least one of these
  // bits gives 10, any other gives 2; 0xFFFFF3EB is every bit except those four.
  const struct {
    uint32_t context;
    int32_t result;
  } cases[] = {
      {0x0, 2},        {0x4, 10},        {0x10, 10}, {0x400, 10}, {0x800, 10},
      {0x4 | 0x1, 10}, {0xFFFFFFFF, 10}, {0x1, 2},   {0x1000, 2}, {0xFFFFF3EB, 2},
  };
  EmsMimeType record{0, "text", "plain"};
  for (const auto& c : cases) {
    EXPECT_EQ(ems().can_translate(nullptr, c.context, 1, nullptr, nullptr, nullptr, nullptr, nullptr), c.result)
        << std::hex << c.context;
    EXPECT_EQ(ems().can_translate(nullptr, c.context, 1, &record, nullptr, nullptr, nullptr, nullptr), c.result)
        << std::hex << c.context;
  }
}

}  // namespace
}  // namespace corvalith::test_support
