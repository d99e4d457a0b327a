/*
 * Pins the exact failure text of a byte comparison: both lengths, the first differing offset and a
 * short escaped excerpt, even for megabytes of input.
 */
#include "support/same_bytes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvalith {
namespace {

TEST(SameBytes, NamesTheLengthsAndTheFirstDifferenceOnly) {
  const std::string expected(8 * 1024 * 1024, 'a');
  std::string actual = expected;
  actual[5000000] = '\n';
  // A second difference, at offset 8388608, shows only in the length.
  actual += "\r";
  const ::testing::AssertionResult result = test_support::SameBytes(actual, expected);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.message(),
               "8388609 bytes where 8388608 were expected, the first difference at offset 5000000: "
               "\"\\naaaaaaaaaaaaaaa\" where \"aaaaaaaaaaaaaaaa\" was expected");
  EXPECT_TRUE(test_support::SameBytes(expected, expected));
}

TEST(SameBytes, AShorterBufferDiffersWhereItEnds) {
  // Without the explicit 4, the string would stop at the NUL and equal "ab".
  const ::testing::AssertionResult result = test_support::SameBytes("ab", std::string("ab\0\x80", 4));
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.message(),
               "2 bytes where 4 were expected, the first difference at offset 2: \"\" where \"\\x00\\x80\" was "
               "expected");
}

}  // namespace
}  // namespace corvalith
