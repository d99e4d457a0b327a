/*
 * Runs TranslateMessage on files in a temporary directory and checks the reply, the output bytes,
 * the paths opened and that no text buffer stays held. TranslationTest prepares a message, a
 * signature and a list that work together; a test or table row then alters that arrangement and
 * translates. Result 0 is success, 5 means the message or the signature could not be opened, and 1
 * covers malformed messages, lack of memory and output failures. Golden rows pin the layout,
 * failure rows the precedence among faults, and lookup rows the search for the signature.
 */
#include "core/translation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/signature_list.hpp"
#include "support/core_test.hpp"
#include "support/same_bytes.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;
using test_support::FileExists;
using test_support::ReadBytes;
using test_support::WriteBytes;

// What the host is handed, byte for byte.
constexpr const char kBadFileName[] = "Corvalith: Bad file name.";
constexpr const char kOutOfMemory[] = "Corvalith: Out of memory";

// A list of two entries in turn: the first translation takes the second,
// sig.txt. Public, so that the tables' arrangements can reach in.
class TranslationTest : public test_support::CoreTest {
 public:
  void SetUp() override {
    configDir = dir.path();
    // Sequential choice steps lastIndex from 0 to 1 before using it, so sig.txt is taken.
    // other.txt merely fills the first place and has no file.
    UseList({"other.txt", "sig.txt"});
    WriteBytes(input, CrLf({"Subject: test", "", "Hello"}));
    WriteBytes(signatureDir + "\\sig.txt", CrLf({"Regards"}));
  }

  // Sequential mode is fixed here because a random choice would leave open which entry a test
  // gets.
  static void UseList(const std::vector<std::string>& entries) {
    test_support::UseList(entries, ChoiceMode::Sequential);
  }

  using CoreTest::dir;
  using CoreTest::fake;

  // The paths are read at the time of the call, so an arrangement can redirect a translation by
  // assigning input or output.
  TranslationReply Translate() { return TranslateMessage(input.c_str(), output.c_str()); }

  test_support::CurrentDirectoryGuard cwd;
  // dir belongs to the base class, which is constructed before these members, so their
  // initializers may use it.
  std::string input = dir / "in.eml";
  std::string output = dir / "out.eml";
};

// Golden files: tests/fixtures/translation/NAME/ holds message.eml and
// signature.txt, and expected.eml when the translation succeeds.
struct GoldenCase {
  // Serves both as the fixture's folder and as the test's name, so it must be unique and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  int32_t result;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class GoldenTest : public TranslationTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenTest, WritesTheExpectedBytes) {
  const std::string fixture = std::string(CORVALITH_TRANSLATION_FIXTURES) + "\\" + GetParam().name;
  WriteBytes(input, ReadBytes(fixture + "\\message.eml"));
  // Replaces the signature written by SetUp; the list still leads to the same file.
  WriteBytes(dir / "Corvalith\\sig.txt", ReadBytes(fixture + "\\signature.txt"));

  TranslationReply reply = Translate();
  EXPECT_EQ(reply.result, GetParam().result);
  // A malformed message is reported by result 1 alone, with no text for the host.
  EXPECT_EQ(reply.message, nullptr);
  bool written = false;
  std::string bytes = ReadBytes(output, &written);
  // The output has to exist even after a failure, so that an empty result is told apart from a
  // file that was not made.
  ASSERT_TRUE(written);
  if (GetParam().result == 0) {
    EXPECT_TRUE(test_support::SameBytes(bytes, ReadBytes(fixture + "\\expected.eml")));
  } else {
    EXPECT_EQ(bytes, "");
  }
  EXPECT_EQ(fake.textsHeld, 0);
}

// A new layout needs a row here and a folder with all three files, since result 0 makes the test
// read expected.eml.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GoldenTest,
    ::testing::Values(
        GoldenCase{"plain_worked_example", 0}, GoldenCase{"multipart_worked_example", 0},
        GoldenCase{"nested_multipart", 0}, GoldenCase{"html_first_alternative", 0},
        GoldenCase{"empty_boundary_value", 0}, GoldenCase{"header_then_delimiter", 0},
        GoldenCase{"unquoted_boundary_is_plain", 0}, GoldenCase{"capital_boundary_is_plain", 0},
        GoldenCase{"lf_line_ends", 0}, GoldenCase{"lone_cr_and_cr_cr_lf", 0}, GoldenCase{"empty_message", 0},
        GoldenCase{"empty_signature_plain", 0}, GoldenCase{"empty_signature_multipart", 0},
        GoldenCase{"signature_without_final_line_break", 0}, GoldenCase{"nul_in_message", 0},
        GoldenCase{"nul_in_signature", 0}, GoldenCase{"nul_in_multipart_body", 0},
        GoldenCase{"line_break_in_boundary_value", 0}, GoldenCase{"lone_cr_in_boundary_value", 0},
        GoldenCase{"longest_boundary_value", 0}, GoldenCase{"signature_with_byte_order_mark", 0},
        GoldenCase{"multipart_signature_with_byte_order_mark", 0}, GoldenCase{"byte_order_mark_elsewhere_is_kept", 0},
        GoldenCase{"message_starts_with_opener", 0}, GoldenCase{"delimiter_in_plain_text_header_line", 0},
        GoldenCase{"plain_text_header_before_boundary", 0}, GoldenCase{"boundary_value_holds_plain_text_header", 0}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// expected.eml is not read for these rows; the output must be there and empty.
INSTANTIATE_TEST_SUITE_P(
    Malformed, GoldenTest,
    ::testing::Values(GoldenCase{"no_plain_text_part", 1}, GoldenCase{"content_type_other_case", 1},
                      GoldenCase{"content_type_without_space", 1}, GoldenCase{"no_line_end_after_header", 1},
                      GoldenCase{"no_delimiter_after_header", 1}, GoldenCase{"opener_in_plain_body", 1},
                      GoldenCase{"unclosed_boundary_value", 1}, GoldenCase{"boundary_value_too_long", 1},
                      GoldenCase{"plain_text_header_only_before_boundary", 1}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// The failures, alone and together: the first in the table's order decides.
struct FailureCase {
  const char* name;
  // Runs after SetUp and after the old output is written, so it can override the paths, the list
  // or the faults of the fake platform.
  std::function<void(TranslationTest&)> arrange;
  int32_t result;
  const char* message;  // null: none handed out
  // Compared only when a message is expected; the other rows put 0.
  int code;             // the number handed out with the message
  // False in the rows where the output's own directory is missing.
  bool outputExists;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTest : public TranslationTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, RepliesAndLeavesTheOutputEmpty) {
  // Old content makes the check below mean something: a failure must also clear what an earlier
  // run left in the output.
  WriteBytes(output, "old content");
  GetParam().arrange(*this);
  TranslationReply reply = Translate();

  EXPECT_EQ(reply.result, GetParam().result);
  if (GetParam().message == nullptr) {
    EXPECT_EQ(reply.message, nullptr);
  } else {
    ASSERT_NE(reply.message, nullptr);
    EXPECT_STREQ(reply.message, GetParam().message);
    EXPECT_EQ(reply.code, GetParam().code);
  }
  // ReadBytes gives an empty string here for a missing output as well as for an empty one, so the
  // flag has to tell them apart.
  bool exists = false;
  EXPECT_EQ(ReadBytes(output, &exists), "");
  EXPECT_EQ(exists, GetParam().outputExists);
  // The choice comes before anything can fail.
  EXPECT_EQ(SignatureList.lastIndex, 1);
  EXPECT_EQ(fake.textsHeld, 0);
}

// The directory has to be missing too. A missing file alone would be created and translated as an
// empty message.
void MessageNowhere(TranslationTest& t) { t.input = t.dir / "no-such-dir\\in.eml"; }
void OutputNowhere(TranslationTest& t) { t.output = t.dir / "no-such-dir\\out.eml"; }
// Both attempts must fail, the one under the signature directory and the one with the entry by
// itself, so the entry names a directory found in neither place.
void SignatureNowhere(TranslationTest& t) { t.UseList({"x", "no-such-dir\\sig.txt"}); }
// The 1 picks the first allocation, the message's buffer; the row for the signature's buffer
// passes 2.
void NoMemory(TranslationTest& t) { t.fake.Fail(test_support::Operation::kAllocate, "", 1, true); }

// Single faults come first, then pairs that fix the precedence: a file that cannot be opened
// outranks lack of memory, and both outrank an output failure. 384 goes with the bad file name and
// 407 with out of memory.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    ::testing::Values(
        FailureCase{"MessageCannotOpen", MessageNowhere, 5, kBadFileName, 384, true},
        FailureCase{"SignatureCannotOpen", SignatureNowhere, 5, kBadFileName, 384, true},
        FailureCase{"MessageBufferCannotBeHad", NoMemory, 1, kOutOfMemory, 407, true},
        FailureCase{"SignatureBufferCannotBeHad",
                    [](TranslationTest& t) { t.fake.Fail(test_support::Operation::kAllocate, "", 2, true); }, 1,
                    kOutOfMemory, 407, true},
        FailureCase{"OutputCannotOpen", OutputNowhere, 1, nullptr, 0, false},
        FailureCase{"WriteFails", [](TranslationTest& t) { t.fake.FailAfter(test_support::Operation::kWrite, 5); }, 1,
                    nullptr, 0, true},
        FailureCase{"CloseFails", [](TranslationTest& t) { t.fake.Fail(test_support::Operation::kClose, t.output); }, 1,
                    nullptr, 0, true},
        FailureCase{"BadFileNameBeforeOutOfMemory",
                    [](TranslationTest& t) {
                      MessageNowhere(t);
                      NoMemory(t);
                    },
                    5, kBadFileName, 384, true},
        FailureCase{"BadFileNameBeforeOutputFailure",
                    [](TranslationTest& t) {
                      // AttemptsInOrder shows the output being opened before the signature, yet
                      // the signature's failure decides the reply. An output that fails to open
                      // therefore cannot end the translation at once.
                      SignatureNowhere(t);
                      OutputNowhere(t);
                    },
                    5, kBadFileName, 384, false},
        FailureCase{"OutOfMemoryBeforeOutputFailure",
                    [](TranslationTest& t) {
                      NoMemory(t);
                      OutputNowhere(t);
                    },
                    1, kOutOfMemory, 407, false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(TranslationTest, MissingMessageIsCreatedEmpty) {
  input = dir / "absent.eml";
  EXPECT_EQ(Translate().result, 0);
  EXPECT_TRUE(FileExists(input));
  // An empty message still gets the line break that separates it from the signature.
  EXPECT_EQ(ReadBytes(output), "\r\n" + CrLf({"Regards"}));
}

// A small mail takes small buffers: its output is gathered in a block the
// size of what it can grow to, not in one made for a large message's pieces.
TEST_F(TranslationTest, SmallMessageTakesSmallBuffers) {
  // Lone line feeds are the case in which the output grows: each becomes CR LF, one byte more per
  // line.
  std::string lines;
  while (lines.size() < 4096) lines += "a lone line feed ends this line\n";
  WriteBytes(input, lines);
  EXPECT_EQ(Translate().result, 0);
  // A line is 32 bytes, so the loop stops at 128 lines, 4096 bytes. Written out they take 128 * 33
  // = 4224, plus 2 for the line break and 9 for "Regards" with its own, 4235 in all.
  EXPECT_EQ(ReadBytes(output).size(), lines.size() / 32 * 33 + 2 + 9);
  // The limit applies to the largest single buffer, not to the sum of them.
  EXPECT_LT(fake.largestText, 16 * 1024);
  EXPECT_EQ(fake.textsHeld, 0);
}

TEST_F(TranslationTest, NullPathsOpenNothing) {
  // A null input is answered like a message that cannot be opened, and a null output like an
  // output that cannot be: 5 and 1.
  TranslationReply noInput = TranslateMessage(nullptr, output.c_str());
  EXPECT_EQ(noInput.result, 5);
  EXPECT_STREQ(noInput.message, kBadFileName);
  EXPECT_EQ(TranslateMessage(input.c_str(), nullptr).result, 1);
}

// Where the signature comes from: the entry under the signature directory,
// then the entry by itself; for an empty list the fallback file.
struct LookupCase {
  const char* name;
  std::function<void(TranslationTest&)> arrange;
  int32_t result;
  // Rows that expect result 5 leave this empty, as it is compared only after a success.
  std::string signature;  // what follows the message and its line break
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class LookupTest : public TranslationTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTest, FindsTheSignature) {
  GetParam().arrange(*this);
  TranslationReply reply = Translate();
  EXPECT_EQ(reply.result, GetParam().result);
  if (reply.result == 0) {
    // The empty last element adds the blank line between the message and the signature.
    EXPECT_EQ(ReadBytes(output), CrLf({"Subject: test", "", "Hello", ""}) + GetParam().signature);
  } else {
    EXPECT_STREQ(reply.message, kBadFileName);
    EXPECT_EQ(ReadBytes(output), "");
  }
}

// Made once for the whole program, not per test, so files created in it outlive the test that made
// them. Tests using it need file names of their own, or a file expected to be missing may already
// be there.
test_support::TempDir elsewhere;

INSTANTIATE_TEST_SUITE_P(Cases, LookupTest,
                         ::testing::Values(LookupCase{"RelativeEntry", [](TranslationTest&) {}, 0, CrLf({"Regards"})},
                                           LookupCase{"RelativeEntryInASubDirectory",
                                                      [](TranslationTest& t) {
                                                        test_support::MakeDirectory(t.dir / "Corvalith\\Sub");
                                                        WriteBytes(t.dir / "Corvalith\\Sub\\s.txt", "sub");
                                                        // The capitals differ from the names on disk, so the
                                                        // lookup has to ignore case in the directory and in
                                                        // the file name.
                                                        t.UseList({"x", "SUB\\S.TXT"});
                                                      },
                                                      0, "sub"},
                                           LookupCase{"FullPathOnTheSecondAttempt",
                                                      [](TranslationTest& t) {
                                                        WriteBytes(elsewhere / "full.txt", "full");
                                                        t.UseList({"x", elsewhere / "full.txt"});
                                                      },
                                                      0, "full"},
                                           LookupCase{"MissingRelativeFileIsCreated",
                                                      [](TranslationTest& t) {
                                                        // The first attempt, under the signature directory,
                                                        // creates the missing file, so the signature is
                                                        // empty and the translation succeeds.
                                                        t.UseList({"x", "gone.txt"});
                                                      },
                                                      0, ""},
                                           LookupCase{"MissingFullPathFileIsCreated",
                                                      [](TranslationTest& t) {
                                                        // Put behind the signature directory, a full path
                                                        // cannot be opened or created; the second attempt,
                                                        // with the entry alone, creates the file.
                                                        t.UseList({"x", elsewhere / "gone-too.txt"});
                                                      },
                                                      0, ""},
                                           LookupCase{"EmptyEntryNamesTheDirectory",
                                                      [](TranslationTest& t) {
                                                        // With an empty entry the first path is the
                                                        // signature directory itself, which does not open as
                                                        // a file, and the entry alone is an empty path.
                                                        t.UseList({"x", ""});
                                                      },
                                                      5, ""},
                                           LookupCase{"EmptyListTakesTheFallback",
                                                      [](TranslationTest& t) { t.UseList({}); }, 0, ""},
                                           LookupCase{"EmptyListWithoutSignatureDirectory",
                                                      [](TranslationTest& t) {
                                                        t.UseList({});
                                                        // The fallback file can be created, but not the
                                                        // directories above it, so the lookup fails.
                                                        configDir = t.dir / "no-such-config";
                                                      },
                                                      5, ""}),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

TEST_F(TranslationTest, AttemptsInOrder) {
  UseList({"x", elsewhere / "first-then-second.txt"});
  fake.opened.clear();
  Translate();
  // The division binds tighter than the plus, so the third element is the signature directory
  // followed by the entire full path. That attempt fails and the entry alone follows.
  std::vector<std::string> expected = {input, output,
                                       dir.path() + "\\CORVALITH\\" + elsewhere / "first-then-second.txt",
                                       elsewhere / "first-then-second.txt"};
  EXPECT_EQ(fake.opened, expected);
  EXPECT_TRUE(FileExists(elsewhere / "first-then-second.txt"));
}

TEST_F(TranslationTest, EmptyListCreatesTheFallbackAndKeepsLastIndex) {
  for (int32_t count : {0, -1}) {
    SignatureList.count = count;
    SignatureList.files.reset();
    // 7 lies outside an empty list, so a step, a wrap or a reset of the index would show in the
    // last check.
    SignatureList.lastIndex = 7;
    fake.opened.clear();
    EXPECT_EQ(Translate().result, 0);
    EXPECT_EQ(fake.opened.back(), dir.path() + "\\CORVALITH\\BOGUS.TXT");
    // Message, output and fallback: an empty list gets a single attempt, with no second path after
    // it.
    EXPECT_EQ(fake.opened.size(), 3u);
    EXPECT_TRUE(FileExists(dir / "Corvalith\\BOGUS.TXT"));
    EXPECT_EQ(SignatureList.lastIndex, 7);
  }
}

// A path of more than 1023 characters is never opened: the attempt that
// would build one counts as failed, and the entry by itself decides.
TEST_F(TranslationTest, OverlongComposedPathIsNotOpened) {
  const std::string prefix = dir.path() + "\\CORVALITH\\";
  for (size_t composed : {size_t{1023}, size_t{1024}}) {
    // The entry is padded so that prefix and entry together are exactly 1023 characters, the
    // longest path still tried, and then 1024.
    std::string entry(composed - prefix.size(), 'n');
    UseList({"x", entry});
    fake.opened.clear();
    // A single file name this long is more than common file systems accept, so both rounds end in
    // 5 and only the record of opened paths tells them apart.
    EXPECT_EQ(Translate().result, 5);
    bool triedComposed = std::find(fake.opened.begin(), fake.opened.end(), prefix + entry) != fake.opened.end();
    EXPECT_EQ(triedComposed, composed == 1023) << composed;
    // The entry without the prefix stays below the limit, so it is tried last in both rounds.
    EXPECT_EQ(fake.opened.back(), entry);
  }
}

}  // namespace
}  // namespace corvalith
