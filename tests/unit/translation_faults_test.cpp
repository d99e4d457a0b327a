// The translation's output when the file system gives way under it: a write
// that fails at the start or part way, or a close that fails, is result 1
// with nothing handed out, an output file that is empty again, and both
// text buffers given back.
#include <gtest/gtest.h>

#include "core/signature_list.hpp"
#include "core/translation.hpp"
#include "support/test_files.hpp"
#include "support/fake_platform.hpp"

namespace corvalith {
namespace {

using testing::CrLf;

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

class TranslationOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSignatureState();
    testing::MakeDirectory(dir / "Corvalith");
    testing::WriteBytes(dir / "Corvalith\\sig.txt", CrLf({"Regards"}));
    configDir = dir.path();
    SignatureList.count = 1;
    ReplaceSignatureFiles();
    (*SignatureList.files)[0] = "sig.txt";
  }
  void TearDown() override { ResetSignatureState(); }

  testing::TempDir dir;
};

class TranslationFaultTest : public TranslationOutputTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TranslationFaultTest, FailedOutputIsResultOneAndLeavesItEmpty) {
  const FaultCase& c = GetParam();
  for (const std::string* message : {&kPlain, &kMultipart, &kLong}) {
    testing::WriteBytes(dir / "in.txt", *message);
    ASSERT_EQ(TranslateMessage((dir / "in.txt").c_str(), (dir / "out.txt").c_str()).result, 0);
    const auto outputSize = static_cast<int64_t>(testing::ReadBytes(dir / "out.txt").size());
    testing::WriteBytes(dir / "out.txt", "from before");
    testing::FakePlatform fake;
    fake.writeBudget = c.writeBudget(outputSize);
    fake.failClose = c.failClose;

    TranslationReply reply = TranslateMessage((dir / "in.txt").c_str(), (dir / "out.txt").c_str());

    EXPECT_EQ(reply.result, 1) << message->size();
    EXPECT_EQ(reply.message, nullptr);
    bool exists = false;
    EXPECT_EQ(testing::ReadBytes(dir / "out.txt", &exists), "") << message->size();
    EXPECT_TRUE(exists);
    EXPECT_EQ(fake.textsHeld, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, TranslationFaultTest,
                         ::testing::Values(FaultCase{"NothingFits", [](int64_t) -> int64_t { return 0; }, false},
                                           FaultCase{"FailsPartWay", [](int64_t) -> int64_t { return 12; }, false},
                                           FaultCase{"LastByteDoesNotFit", [](int64_t n) { return n - 1; }, false},
                                           FaultCase{"CloseFails", [](int64_t) -> int64_t { return -1; }, true}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
}  // namespace corvalith
