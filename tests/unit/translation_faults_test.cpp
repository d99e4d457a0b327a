// The translation when the file system gives way under it: a write or a
// read that fails at the start or part way, or a close that fails, is
// result 1 with nothing handed out, an output file that is empty again, and
// both text buffers given back. Reads that deliver less than was asked lose
// nothing.
#include <gtest/gtest.h>

#include "core/signature_list.hpp"
#include "core/translation.hpp"
#include "support/core_test.hpp"
#include "support/same_bytes.hpp"

namespace corvalith {
namespace {

using test_support::CrLf;

struct FaultCase {
  const char* name;
  // Bytes the file system still takes, given the size of the whole output;
  // -1 no limit.
  int64_t (*writeBudget)(int64_t outputSize);
  bool failClose;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const std::string kPlain = CrLf({"Subject: test", "", "Hello"});
const std::string kMultipart = CrLf({"Content-Type: multipart/alternative; boundary=\"b1\"", "", "--b1",
                                     "Content-Type: text/plain", "", "Hello", "--b1--"});
// Long enough that the stream has to write more than once.
const std::string kLong = kPlain + std::string(200 * 1024, 'x') + "\r\n";

class TranslationOutputTest : public test_support::CoreTest {
 protected:
  void SetUp() override {
    test_support::WriteBytes(signaturePath, CrLf({"Regards"}));
    configDir = dir.path();
    test_support::UseList({"sig.txt"});
  }

  // What every failure leaves: result 1, nothing handed out, an output
  // that is there and empty, and no text buffer held.
  void ExpectFailedAndEmpty(const TranslationReply& reply, const test_support::FakePlatform& fake,
                            const std::string& message) {
    EXPECT_EQ(reply.result, 1) << message.size();
    EXPECT_EQ(reply.message, nullptr);
    bool exists = false;
    EXPECT_EQ(test_support::ReadBytes(dir / "out.txt", &exists), "") << message.size();
    EXPECT_TRUE(exists);
    EXPECT_EQ(fake.textsHeld, 0);
  }

  const std::string signaturePath = signatureDir + "\\sig.txt";
};

class TranslationFaultTest : public TranslationOutputTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TranslationFaultTest, FailedOutputIsResultOneAndLeavesItEmpty) {
  const FaultCase& c = GetParam();
  for (const std::string* message : {&kPlain, &kMultipart, &kLong}) {
    test_support::WriteBytes(dir / "in.txt", *message);
    ASSERT_EQ(TranslateMessage((dir / "in.txt").c_str(), (dir / "out.txt").c_str()).result, 0);
    const auto outputSize = static_cast<int64_t>(test_support::ReadBytes(dir / "out.txt").size());
    test_support::WriteBytes(dir / "out.txt", "from before");
    test_support::FakePlatform fake;
    const int64_t budget = c.writeBudget(outputSize);
    if (budget >= 0) fake.FailAfter(test_support::Operation::kWrite, budget);
    if (c.failClose) fake.Fail(test_support::Operation::kClose, dir / "out.txt");

    TranslationReply reply = TranslateMessage((dir / "in.txt").c_str(), (dir / "out.txt").c_str());

    ExpectFailedAndEmpty(reply, fake, *message);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, TranslationFaultTest,
                         ::testing::Values(FaultCase{"NothingFits", [](int64_t) -> int64_t { return 0; }, false},
                                           FaultCase{"FailsPartWay", [](int64_t) -> int64_t { return 12; }, false},
                                           FaultCase{"LastByteDoesNotFit", [](int64_t n) { return n - 1; }, false},
                                           FaultCase{"CloseFails", [](int64_t) -> int64_t { return -1; }, true}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

struct ReadFaultCase {
  const char* name;
  bool inSignature;       // else in the message
  int64_t readableBytes;  // delivered before the reads fail
};

void PrintTo(const ReadFaultCase& c, std::ostream* os) { *os << c.name; }

class TranslationReadFaultTest : public TranslationOutputTest, public ::testing::WithParamInterface<ReadFaultCase> {};

TEST_P(TranslationReadFaultTest, FailedReadIsResultOneAndWritesNothing) {
  const ReadFaultCase& c = GetParam();
  for (const std::string* message : {&kPlain, &kMultipart, &kLong}) {
    test_support::WriteBytes(dir / "in.txt", *message);
    test_support::WriteBytes(dir / "out.txt", "from before");
    // The signature is opened by the name the lookup composes, in capitals.
    fake.faults.clear();
    fake.FailAfter(test_support::Operation::kRead, c.readableBytes,
                   c.inSignature ? dir / "CORVALITH\\sig.txt" : dir / "in.txt");

    TranslationReply reply = TranslateMessage((dir / "in.txt").c_str(), (dir / "out.txt").c_str());

    ExpectFailedAndEmpty(reply, fake, *message);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, TranslationReadFaultTest,
                         ::testing::Values(ReadFaultCase{"MessageAtOnce", false, 0},
                                           ReadFaultCase{"MessagePartWay", false, 9},
                                           ReadFaultCase{"SignatureAtOnce", true, 0},
                                           ReadFaultCase{"SignaturePartWay", true, 3}),
                         [](const ::testing::TestParamInfo<ReadFaultCase>& info) { return info.param.name; });

// An input that cannot be measured (its seek back to the start fails) or
// that fails to close is a failed read like any other.
TEST_F(TranslationOutputTest, InputThatCannotBeMeasuredOrClosedIsResultOne) {
  for (bool inSignature : {false, true}) {
    for (bool seek : {true, false}) {
      SCOPED_TRACE(std::string(inSignature ? "signature" : "message") + (seek ? " seek" : " close"));
      test_support::WriteBytes(dir / "in.txt", kPlain);
      test_support::WriteBytes(dir / "out.txt", "from before");
      test_support::FakePlatform fake;
      // ByteLength moves to the end, then back to the start: the second seek.
      const std::string path = inSignature ? dir / "CORVALITH\\sig.txt" : dir / "in.txt";
      fake.Fail(seek ? test_support::Operation::kSeek : test_support::Operation::kClose, path, seek ? 2 : 1);

      TranslationReply reply = TranslateMessage((dir / "in.txt").c_str(), (dir / "out.txt").c_str());

      ExpectFailedAndEmpty(reply, fake, kPlain);
    }
  }
}

TEST_F(TranslationOutputTest, ShortReadsLoseNothing) {
  struct Case {
    const std::string& message;
    size_t readLimit;
    std::string expected;
  };
  const Case cases[] = {
      {kPlain, 1, CrLf({"Subject: test", "", "Hello", "", "Regards"})},
      {kMultipart, 1,
       CrLf({"Content-Type: multipart/alternative; boundary=\"b1\"", "", "--b1", "Content-Type: text/plain", "",
             "Hello", "Regards", "", "--b1--"})},
      {kMultipart, 7,
       CrLf({"Content-Type: multipart/alternative; boundary=\"b1\"", "", "--b1", "Content-Type: text/plain", "",
             "Hello", "Regards", "", "--b1--"})},
      {kLong, 4095, kLong + CrLf({"", "Regards"})},
  };
  for (const Case& c : cases) {
    test_support::WriteBytes(dir / "in.txt", c.message);
    fake.readLimit = c.readLimit;

    TranslationReply reply = TranslateMessage((dir / "in.txt").c_str(), (dir / "out.txt").c_str());

    EXPECT_EQ(reply.result, 0) << c.readLimit;
    EXPECT_TRUE(test_support::SameBytes(test_support::ReadBytes(dir / "out.txt"), c.expected))
        << c.readLimit << " " << c.message.size();
    EXPECT_EQ(fake.textsHeld, 0);
  }
}

}  // namespace
}  // namespace corvalith
