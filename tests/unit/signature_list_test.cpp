/*
 * Exercises the shared SignatureList record and the two functions that work on it. A test sets
 * count, calls ReplaceSignatureFiles to rebuild files to that length, then inspects the record or
 * asks SignatureEntry for a pointer. The order matters: changing count alone does not resize
 * files.
 */
#include "core/signature_list.hpp"

#include <gtest/gtest.h>

#include "support/core_test.hpp"

namespace corvalith {
namespace {

using SignatureListTest = test_support::CoreTest;

TEST_F(SignatureListTest, StartsUnread) {
  // -1 means not read yet, as opposed to 0, a list that was read and holds no entries.
  EXPECT_EQ(SignatureList.count, -1);
  EXPECT_FALSE(SignatureList.files.has_value());
  EXPECT_EQ(SignatureList.mode, ChoiceMode::Random);
  EXPECT_EQ(SignatureList.lastIndex, 0);
  EXPECT_FALSE(configDir.has_value());
}

TEST_F(SignatureListTest, ReplaceMakesCountEmptyEntries) {
  SignatureList.count = 5;
  ASSERT_TRUE(ReplaceSignatureFiles());
  (*SignatureList.files)[4] = "old";
  SignatureList.count = 2;
  ASSERT_TRUE(ReplaceSignatureFiles());
  ASSERT_TRUE(SignatureList.files.has_value());
  EXPECT_EQ(*SignatureList.files, (std::vector<std::string>{"", ""}));
}

TEST_F(SignatureListTest, ReplaceWithNoEntriesLeavesFilesAbsent) {
  for (int32_t count : {0, -1, -5}) {
    // Three real entries first, so that absent files afterwards are the work of the second call.
    SignatureList.count = 3;
    ReplaceSignatureFiles();
    SignatureList.count = count;
    EXPECT_TRUE(ReplaceSignatureFiles());
    EXPECT_FALSE(SignatureList.files.has_value()) << count;
    EXPECT_EQ(SignatureList.count, count);
  }
}

TEST_F(SignatureListTest, CountMemoryCannotHoldIsRefused) {
  constexpr int32_t kLargestCount = 1048576;
  // One past the limit, then the largest int32_t. A refusal also sets count to 0, which keeps it
  // in step with the absent files.
  for (int32_t count : {kLargestCount + 1, 2147483647}) {
    SignatureList.count = count;
    EXPECT_FALSE(ReplaceSignatureFiles());
    EXPECT_FALSE(SignatureList.files.has_value());
    EXPECT_EQ(SignatureList.count, 0);
  }
  SignatureList.count = kLargestCount;
  EXPECT_TRUE(ReplaceSignatureFiles());
  EXPECT_EQ(SignatureList.files->size(), size_t{1048576});
}

TEST_F(SignatureListTest, EntryOutsideTheListIsNull) {
  SignatureList.count = 2;
  ReplaceSignatureFiles();
  EXPECT_NE(SignatureEntry(0), nullptr);
  EXPECT_NE(SignatureEntry(1), nullptr);
  EXPECT_EQ(SignatureEntry(2), nullptr);
  EXPECT_EQ(SignatureEntry(-1), nullptr);
  SignatureList.count = 0;
  ReplaceSignatureFiles();
  EXPECT_EQ(SignatureEntry(0), nullptr);
}

}  // namespace
}  // namespace corvalith
