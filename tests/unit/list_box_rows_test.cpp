#include "core/list_box_rows.hpp"

#include <gtest/gtest.h>

namespace corvalith {
namespace {

using Rows = std::vector<std::string>;

struct FillCase {
  const char* name;
  Rows before;  // added one by one first
  Rows texts;   // then these
  Rows rows;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class ListBoxRowsFillTest : public ::testing::TestWithParam<FillCase> {};

// Without regard to letter case, a new row after those equal to it; filled
// at once or row by row, the same rows in the same order.
TEST_P(ListBoxRowsFillTest, SortsAsTheStandardListBox) {
  ListBoxRows oneByOne;
  ListBoxRows atOnce;
  for (const std::string& text : GetParam().before) {
    oneByOne.Add(text);
    atOnce.Add(text);
  }
  for (const std::string& text : GetParam().texts) oneByOne.Add(text);
  atOnce.AddAll(GetParam().texts);
  EXPECT_EQ(oneByOne.rows(), GetParam().rows);
  EXPECT_EQ(atOnce.rows(), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListBoxRowsFillTest,
    ::testing::Values(FillCase{"Empty", {}, {}, {}},
                      FillCase{"Reversed", {}, {"c.txt", "b.txt", "a.txt"}, {"a.txt", "b.txt", "c.txt"}},
                      FillCase{"CaseIgnored", {}, {"b", "A", "a", "B", "C"}, {"A", "a", "b", "B", "C"}},
                      FillCase{"PrefixFirst", {}, {"ab", "a", "a_", "a."}, {"a", "a.", "a_", "ab"}},
                      FillCase{"HighBytesAfterAscii", {}, {"\xe9", "z", "Z"}, {"z", "Z", "\xe9"}},
                      FillCase{"NewAfterEqualOld", {"M", "a"}, {"m", "A", "b"}, {"a", "A", "b", "M", "m"}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

// Rows equal but for letter case stay in the order in which they came, in
// a list long enough that an unstable sort would mix them.
TEST(ListBoxRows, EqualRowsKeepTheirOrder) {
  Rows texts;
  for (int i = 0; i < 40; ++i) texts.push_back(std::string(i % 2 == 0 ? "x" : "X") + std::string(i % 3, 'y'));
  Rows expected;
  for (const char* rest : {"", "y", "yy"}) {
    for (const std::string& text : texts) {
      if (text.substr(1) == rest) expected.push_back(text);
    }
  }
  ListBoxRows atOnce;
  atOnce.AddAll(texts);
  EXPECT_EQ(atOnce.rows(), expected);
}

// The selection goes with its row: it follows the row down when another is
// put before it, and is gone when the row is.
TEST(ListBoxRows, SelectionFollowsItsRow) {
  ListBoxRows list;
  list.AddAll({"b", "d"});
  list.Select(1);
  list.Add("a");
  EXPECT_EQ(list.Selected(), 2);
  list.Add("e");
  EXPECT_EQ(list.Selected(), 2);
  // New rows equal to it but for letter case go after it.
  list.AddAll({"D"});
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_TRUE(list.Delete(3));
  list.AddAll({"c", "c", "f"});
  EXPECT_EQ(list.Selected(), 4);
  ASSERT_NE(list.Text(4), nullptr);
  EXPECT_EQ(*list.Text(4), "d");
  EXPECT_TRUE(list.Delete(0));
  EXPECT_EQ(list.Selected(), 3);
  EXPECT_TRUE(list.Delete(3));
  EXPECT_EQ(list.Selected(), -1);
  EXPECT_EQ(list.rows(), Rows({"b", "c", "c", "e", "f"}));
  EXPECT_FALSE(list.Delete(5));
  EXPECT_FALSE(list.Delete(-1));
  EXPECT_EQ(list.Text(5), nullptr);
  list.Select(5);
  EXPECT_EQ(list.Selected(), -1);
  list.Select(4);
  EXPECT_EQ(list.Selected(), 4);
  // A row put just where the selected one stands moves it down.
  list.Add("E");
  EXPECT_EQ(list.Selected(), 5);
  EXPECT_EQ(list.rows(), Rows({"b", "c", "c", "e", "E", "f"}));
  list.Select(6);
  EXPECT_EQ(list.Selected(), -1);
}

}  // namespace
}  // namespace corvalith
