// Compares buffers that may be large. GoogleTest's EXPECT_EQ on two strings
// prints both and a diff of their lines when they differ: for two 8 MB
// buffers that takes gigabytes, until the kernel ends the test. A failure
// here names the two lengths and the first offset where they differ, with
// a few bytes of each from there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace corvalith::test_support {

// Up to 16 bytes of `bytes` from `at`, printable, the rest escaped.
inline std::string Excerpt(std::string_view bytes, size_t at) {
  std::string shown = "\"";
  for (char c : bytes.substr(std::min(at, bytes.size()), 16)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

inline ::testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
  const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (differ.first == actual.end() && differ.second == expected.end()) return ::testing::AssertionSuccess();
  const auto at = static_cast<size_t>(differ.first - actual.begin());
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, the first difference at offset " << at << ": "
                                       << Excerpt(actual, at) << " where " << Excerpt(expected, at) << " was expected";
}

}  // namespace corvalith::test_support
