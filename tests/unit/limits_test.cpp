// The plug-in's buffers at their limits: 1023-character lines and paths,
// 1021-character boundary values and the extreme 32-bit values. Run under
// the sanitizers and, cross-built, under Wine, so that one character too
// many shows up as an overrun or a wrong answer on either system.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <optional>

#include "core/settings.hpp"
#include "core/signature_list.hpp"
#include "core/translation.hpp"
#include "platform/platform.hpp"
#include "support/core_test.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;
using Entries = std::optional<std::vector<std::string>>;

using LimitsTest = test_support::CoreTest;

TEST_F(LimitsTest, EntryLinesSplitAfterEvery1023Characters) {
  const std::string header = CrLf({"Corvalith v1.01 INI", "9", "random", "0"});
  const std::string full(1023, 'a');
  test_support::WriteBytes(
      signatureDir + "\\Corvalith.ini",
      header + CrLf({full.c_str(), (full + "b").c_str(), (full + full).c_str(), (full + full + "c").c_str()}));

  ReadSettings(signatureDir);

  EXPECT_EQ(SignatureList.files, Entries({full, full, "b", full, full, full, full, "c", ""}));
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(LimitsTest, ExtremeNumbersSurviveAWriteAndARead) {
  for (int32_t lastIndex : {INT32_MAX, INT32_MIN}) {
    for (int32_t count : {INT32_MIN, -1, 1}) {
      SignatureList.count = count;
      ReplaceSignatureFiles();
      SignatureList.lastIndex = lastIndex;
      ASSERT_TRUE(WriteSettings(SettingsPath(signatureDir)));
      ReadSettings(signatureDir);
      EXPECT_EQ(SignatureList.count, count);
      EXPECT_EQ(SignatureList.lastIndex, lastIndex);
      EXPECT_TRUE(fake.messages.empty());
    }
  }
}

// A message whose boundary value has `length` characters as text mode reads
// them, `pairs` of them CR LF pairs in the file.
std::string MessageWithBoundary(size_t length, size_t pairs) {
  std::string value = std::string(length - pairs, 'v');
  for (size_t i = 0; i < pairs; ++i) value.insert(i * 3, "\r\n");
  return "Content-Type: multipart/alternative; boundary=\"" + value + "\"\r\n\r\n--" + value +
         "\r\nContent-Type: text/plain\r\n\r\nHello\r\n--" + value + "--\r\n";
}

TEST_F(LimitsTest, BoundaryValuesUpTo1021CharactersAreUsed) {
  configDir = dir.path();
  test_support::WriteBytes(signatureDir + "\\BOGUS.TXT", "Regards\r\n");
  struct Case {
    size_t length, pairs;
    int32_t result;
  };
  for (Case c : {Case{1021, 0, 0}, Case{1021, 5, 0}, Case{1022, 0, 1}, Case{1022, 5, 1}}) {
    const std::string message = MessageWithBoundary(c.length, c.pairs);
    test_support::WriteBytes(dir / "in.txt", message);
    TranslationReply reply = TranslateMessage((dir / "in.txt").c_str(), (dir / "out.txt").c_str());
    EXPECT_EQ(reply.result, c.result) << c.length << " with " << c.pairs << " pairs";
    std::string out = test_support::ReadBytes(dir / "out.txt");
    if (c.result == 0) {
      EXPECT_NE(out.find("Hello\r\nRegards\r\n\r\n--"), std::string::npos) << c.length;
      // Two line breaks and the signature in, the cut CR LF out.
      EXPECT_EQ(out.size(), message.size() + 2 + 9 + 2 - 2);
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

// An entry of directories and a file name that makes `base` + entry exactly
// `length` characters long; its directories are made under `base`.
std::string EntryOfLength(const std::string& base, size_t length) {
  std::string entry;
  size_t left = length - base.size();
  for (char name = 'a'; left > 201; ++name) {
    entry += std::string(200, name) + "\\";
    left -= 201;
  }
  return entry + std::string(left, 's');
}

void MakeParents(const std::string& path) { test_support::MakeDirectory(path.substr(0, path.rfind('\\'))); }

// True when the file could be written, which the system may refuse for so
// long a path.
bool TryWrite(const std::string& path, const std::string& bytes) {
  MakeParents(path);
  auto file = platform::NativePlatform().Open(path, platform::OpenMode::kWriteTruncate);
  return file != nullptr && file->Write(bytes.data(), bytes.size()) && file->Close();
}

TEST_F(LimitsTest, SignaturePathsUpTo1023CharactersAreTriedUnderTheSignatureDirectory) {
  configDir = dir.path();
  test_support::CurrentDirectoryGuard back;
  ASSERT_TRUE(platform::NativePlatform().ChangeDirectory(dir.path()));
  test_support::WriteBytes(dir / "in.txt", "Hello\r\n");
  const std::string prefix = dir.path() + "\\CORVALITH\\";
  std::string tested;  // what each length came to, for the log
  for (size_t length : {1022u, 1023u, 1024u, 1100u}) {
    // The same entry under the signature directory and under the current
    // directory, where the second attempt looks.
    const std::string entry = EntryOfLength(prefix, length);
    const bool first = TryWrite(signatureDir + "\\" + entry, "first\r\n");
    const bool second = TryWrite(dir / entry, "second\r\n");
#if !defined(_WIN32)
    // This system takes such paths, so every case is tried for real; under
    // Windows without long path support they may all be refused.
    EXPECT_TRUE(first && second) << length;
#endif
    test_support::UseList({entry});

    TranslationReply reply = TranslateMessage((dir / "in.txt").c_str(), (dir / "out.txt").c_str());

    // The entry by itself is held to the same limit.
    const char* expected = length <= 1023 && first ? "first" : second && entry.size() <= 1023 ? "second" : nullptr;
    EXPECT_EQ(reply.result, expected != nullptr ? 0 : 5) << length;
    EXPECT_EQ(test_support::ReadBytes(dir / "out.txt"), expected != nullptr ? CrLf({"Hello", "", expected}) : "")
        << length;
    tested += " " + std::to_string(length) + ": " + (expected != nullptr ? expected : "bad file name") +
              (first || second ? "" : " (the system refused the path)") + ";";
  }
  RecordProperty("outcomes", tested);
  std::printf("signature paths tested:%s\n", tested.c_str());
}

}  // namespace
}  // namespace corvalith
