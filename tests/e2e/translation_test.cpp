// ems_translate_file as a host calls it: all fourteen arguments, the ones
// it does not read filled with stray values, the reply's message handed out
// for the host to give back through ems_free.
#include <cstdint>
#include <ctime>

#include "e2e/support/message_capture.hpp"
#include "e2e/support/plugin_fixture.hpp"
#include "support/same_bytes.hpp"

namespace corvalith::test_support {
namespace {

void* const kStray = reinterpret_cast<void*>(uintptr_t{0x5A5A5A5A});

class TranslationTest : public PluginTest {
 protected:
  // The settings with `entries` and their signatures, then start-up.
  void StartWith(const std::string& mode, const std::vector<std::pair<std::string, std::string>>& entries) {
    MakeDirectory(SignatureDir());
    std::string settings = "Corvalith v1.01 INI\r\n" + std::to_string(entries.size()) + "\r\n" + mode + "\r\n0\r\n";
    for (const auto& [name, text] : entries) {
      settings += name + "\r\n";
      WriteBytes(SignatureDir() + "\\" + name, text);
    }
    WriteBytes(SettingsPath(), settings);
    ASSERT_EQ(StartUp(), 0);
  }

  int32_t Translate(char** message, int32_t* code) {
    return ems().translate_file(kStray, kStray, kStray, kStray, input.c_str(), kStray, kStray, kStray, kStray,
                                output.c_str(), kStray, kStray, message, code);
  }
  int32_t Translate() { return Translate(nullptr, nullptr); }

  // The signature the last translation added to the one-line message.
  std::string Added() {
    std::string bytes = ReadBytes(output);
    return bytes.substr(std::min(bytes.size(), std::string("Hello\r\n\r\n").size()));
  }

  std::string input = dir / "in.eml";
  std::string output = dir / "out.eml";
};

TEST_F(TranslationTest, WorkedExamplesByteForByte) {
  StartWith("sequential", {{"a.txt", "unused\r\n"}, {"b.txt", CrLf({"Regards", "Support desk"})}});
  const std::string head = CrLf({"Subject: test", "Content-Type: multipart/alternative; boundary=\"b1\"", "", "--b1",
                                 "Content-Type: text/plain; charset=us-ascii", "", "Hello"});
  const std::string tail = CrLf({"--b1", "Content-Type: text/html", "", "the HTML text", "--b1--"});
  WriteBytes(input, head + tail);
  char* message = reinterpret_cast<char*>(kStray);
  int32_t code = -7;
  MessageCapture shown;
  EXPECT_EQ(Translate(&message, &code), 0);
  EXPECT_TRUE(shown.Stop().empty());
  EXPECT_EQ(ReadBytes(output), head + CrLf({"Regards", "Support desk", ""}) + tail);
  // Nothing is handed out on success.
  EXPECT_EQ(message, reinterpret_cast<char*>(kStray));
  EXPECT_EQ(code, -7);

  // In turn: the next translation takes the next entry, the first one.
  WriteBytes(input, CrLf({"Subject: test", "", "Hello"}));
  EXPECT_EQ(Translate(), 0);
  EXPECT_EQ(ReadBytes(output), CrLf({"Subject: test", "", "Hello", "", "unused"}));
}

TEST_F(TranslationTest, BadFileNameIsAFreshCopyForTheHost) {
  StartWith("random", {{"a.txt", "a"}});
  input = dir / "no-such-dir\\in.eml";
  char* first = nullptr;
  char* second = nullptr;
  int32_t code = 0;
  EXPECT_EQ(Translate(&first, &code), 5);
  EXPECT_EQ(code, 384);
  EXPECT_EQ(Translate(&second, nullptr), 5);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(first, "Corvalith: Bad file name.");
  EXPECT_NE(first, second);  // each reply a block of its own
  EXPECT_EQ(ems().free(first), 0);
  EXPECT_EQ(ems().free(second), 0);
  EXPECT_EQ(Translate(), 5);  // and nothing written through null
  bool exists = false;
  EXPECT_EQ(ReadBytes(output, &exists), "");
  EXPECT_TRUE(exists);
}

TEST_F(TranslationTest, SequentialChoiceStaysInMemory) {
  StartWith("sequential", {{"a.txt", "A"}, {"b.txt", "B"}, {"c.txt", "C"}});
  const std::string settings = ReadBytes(SettingsPath());
  WriteBytes(input, CrLf({"Hello"}));
  std::string seen;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(Translate(), 0);
    seen += Added();
  }
  EXPECT_EQ(seen, "BCAB");
  EXPECT_EQ(ReadBytes(SettingsPath()), settings);
}

// Seeded from the current second at every choice: two translations within
// one second add the same signature. A turn of the second in between is
// tried again.
TEST_F(TranslationTest, RandomChoiceIsTheSameWithinASecond) {
  StartWith("random", {{"a.txt", "A"}, {"b.txt", "B"}, {"c.txt", "C"}, {"d.txt", "D"}, {"e.txt", "E"}});
  WriteBytes(input, CrLf({"Hello"}));
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::time_t before = std::time(nullptr);
    ASSERT_EQ(Translate(), 0);
    std::string first = Added();
    ASSERT_EQ(Translate(), 0);
    std::string second = Added();
    if (std::time(nullptr) != before) continue;
    EXPECT_EQ(second, first);
    ASSERT_EQ(first.size(), 1u) << first;  // one whole signature, never none
    EXPECT_NE(std::string("ABCDE").find(first), std::string::npos) << first;
    return;
  }
  FAIL() << "the clock kept turning over";
}

// From 2 MiB on the message's buffer is allocated another way (a mapping of
// its own on Linux): the whole of it still comes out, signature after it.
TEST_F(TranslationTest, MessageOverTwoMebibytesComesOutWhole) {
  StartWith("random", {{"a.txt", CrLf({"Regards"})}});
  std::string body;
  for (int line = 0; body.size() <= 3 * 1024 * 1024; ++line) body += "line " + std::to_string(line) + "\r\n";
  const std::string message = CrLf({"Subject: large", ""}) + body;
  WriteBytes(input, message);
  EXPECT_EQ(Translate(), 0);
  const std::string out = ReadBytes(output);
  EXPECT_TRUE(SameBytes(out, message + CrLf({"", "Regards"})));
}

TEST_F(TranslationTest, EmptyListTakesTheFallbackFile) {
  StartWith("random", {});
  WriteBytes(input, CrLf({"Hello"}));
  EXPECT_EQ(Translate(), 0);
  EXPECT_EQ(ReadBytes(output), CrLf({"Hello", ""}));
  EXPECT_TRUE(FileExists(SignatureDir() + "\\BOGUS.TXT"));
}

}  // namespace
}  // namespace corvalith::test_support
