// The rows of a sorted list box and its selection, kept the way the
// standard sorted list box keeps them: by text without regard to letter
// case, a new row after those that compare equal to it. The console dialog,
// the tests' toolkit and the fuzz target all keep their list box in one.
#pragma once

#include <string>
#include <vector>

namespace corvalith {

// Whether row `a` comes before row `b`: by their ASCII letters folded to
// lower case, byte by byte, a shorter text first.
bool RowSortsBefore(const std::string& a, const std::string& b);

class ListBoxRows {
 public:
  // Puts `text` at its sorted place, found by binary search.
  void Add(const std::string& text);
  // Adds every one of `texts` where Add, called for each in turn, would put
  // it; sorted once and merged in, so that a long list fills in n log n.
  void AddAll(std::vector<std::string> texts);
  // Deletes the row at `position`; false when there is none. The selection
  // goes with its row, and the rows below move up.
  bool Delete(int position);
  // The row at `position`, or null when there is none.
  const std::string* Text(int position) const;
  int Count() const { return static_cast<int>(rows_.size()); }
  // -1 when no row is selected.
  int Selected() const { return selected_; }
  // Selects the row at `position`; none when there is no such row.
  void Select(int position);

  const std::vector<std::string>& rows() const { return rows_; }

 private:
  std::vector<std::string> rows_;
  int selected_ = -1;
};

}  // namespace corvalith
