#include "core/choice.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>

#include "core/signature_list.hpp"
#include "support/core_test.hpp"

namespace corvalith {
namespace {

class ChoiceTest : public test_support::CoreTest {
 protected:
  // A list of `count` entries; the choice reads only their number.
  static void UseList(int32_t count, ChoiceMode mode, int32_t lastIndex) {
    test_support::UseList(std::vector<std::string>(static_cast<size_t>(count)), mode, lastIndex);
  }
};

struct StepCase {
  const char* name;
  int32_t count;
  int32_t lastIndex;
  int32_t next;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class SequentialStepTest : public ChoiceTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SequentialStepTest, StepsOnAndStoresTheIndex) {
  const StepCase& c = GetParam();
  UseList(c.count, ChoiceMode::Sequential, c.lastIndex);
  EXPECT_EQ(ChooseSignature(), c.next);
  EXPECT_EQ(SignatureList.lastIndex, c.next);
}

// Past the end the step wraps by the remainder and does not restart at 0;
// values no 32-bit step can bring into the list still land in it.
INSTANTIATE_TEST_SUITE_P(Cases, SequentialStepTest,
                         ::testing::Values(StepCase{"FirstChoiceIsTheSecondEntry", 3, 0, 1},
                                           StepCase{"LastWrapsToFirst", 3, 2, 0},
                                           StepCase{"MinusOneGivesZero", 3, -1, 0},
                                           StepCase{"OneEntryIsAlwaysZero", 1, 41, 0},
                                           StepCase{"BeyondTheEndWrapsByRemainder", 3, 7, 2},
                                           StepCase{"BelowMinusOneStaysInTheList", 3, -5, 2},
                                           StepCase{"LargestValueDoesNotOverflow", 3, INT32_MAX, 2},
                                           StepCase{"SmallestValueStaysInTheList", 3, INT32_MIN, 2}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(ChoiceTest, SequentialGoesRoundTheList) {
  UseList(3, ChoiceMode::Sequential, 0);
  std::vector<int32_t> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(ChooseSignature());
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0, 1, 2}));
}

// The generator is seeded from the current second at every choice, so a
// choice is the first value after srand(time) modulo count. The rare case
// where the second turns between the two calls is tried again.
TEST_F(ChoiceTest, RandomIsTheFirstValueAfterSeedingWithTheSecond) {
  UseList(7, ChoiceMode::Random, 0);
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::time_t before = std::time(nullptr);
    int32_t first = ChooseSignature();
    std::rand();  // whatever else draws in between does not matter
    int32_t second = ChooseSignature();
    std::srand(static_cast<unsigned>(before));
    int32_t expected = std::rand() % 7;
    if (std::time(nullptr) != before) continue;
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, first);
    EXPECT_EQ(SignatureList.lastIndex, first);
    return;
  }
  FAIL() << "the clock kept turning over";
}

TEST_F(ChoiceTest, RandomStaysInTheListWhateverTheLastIndex) {
  for (int32_t count : {1, 2, 3, 1000}) {
    for (int32_t last : {INT32_MIN, -1, 0, 5000, INT32_MAX}) {
      UseList(count, ChoiceMode::Random, last);
      int32_t index = ChooseSignature();
      EXPECT_GE(index, 0);
      EXPECT_LT(index, count);
      if (count == 1) {
        EXPECT_EQ(index, 0);
      }
    }
  }
}

}  // namespace
}  // namespace corvalith
