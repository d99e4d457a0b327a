#include "core/list_box_rows.hpp"

#include <algorithm>
#include <iterator>

#include "core/ascii_case.hpp"

namespace corvalith {

bool RowSortsBefore(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = AsciiLower(static_cast<unsigned char>(a[i]));
    unsigned char y = AsciiLower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void ListBoxRows::Add(const std::string& text) {
  auto place = std::upper_bound(rows_.begin(), rows_.end(), text, RowSortsBefore);
  const int position = static_cast<int>(place - rows_.begin());
  rows_.insert(place, text);
  if (selected_ >= position) ++selected_;
}

void ListBoxRows::AddAll(std::vector<std::string> texts) {
  // Stable, so that equal rows keep the order in which they came; the merge
  // puts rows already there before new ones equal to them, as Add does.
  std::stable_sort(texts.begin(), texts.end(), RowSortsBefore);
  if (const std::string* selected = Text(selected_)) {
    // The selected row moves down by the new rows that sort before it.
    selected_ +=
        static_cast<int>(std::lower_bound(texts.begin(), texts.end(), *selected, RowSortsBefore) - texts.begin());
  }
  const auto middle = static_cast<std::ptrdiff_t>(rows_.size());
  rows_.insert(rows_.end(), std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
  std::inplace_merge(rows_.begin(), rows_.begin() + middle, rows_.end(), RowSortsBefore);
}

bool ListBoxRows::Delete(int position) {
  if (Text(position) == nullptr) return false;
  rows_.erase(rows_.begin() + position);
  if (selected_ == position) {
    selected_ = -1;
  } else if (selected_ > position) {
    --selected_;
  }
  return true;
}

const std::string* ListBoxRows::Text(int position) const {
  return position >= 0 && position < Count() ? &rows_[static_cast<size_t>(position)] : nullptr;
}

void ListBoxRows::Select(int position) { selected_ = Text(position) != nullptr ? position : -1; }

}  // namespace corvalith
