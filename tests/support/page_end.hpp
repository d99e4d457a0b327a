// Bytes placed so that they end exactly where a page ends, with a page
// after it that may not be touched: a scan that reads one byte past their
// end crashes the test at once, natively as under the sanitizers (which do
// not see a read past the end of a mapping they did not make).
#pragma once

#include <cstddef>
#include <string_view>

namespace corvalith::test_support {

class BytesAtPageEnd {
 public:
  explicit BytesAtPageEnd(std::string_view bytes);
  ~BytesAtPageEnd();
  BytesAtPageEnd(const BytesAtPageEnd&) = delete;
  BytesAtPageEnd& operator=(const BytesAtPageEnd&) = delete;

  std::string_view view() const { return {start_, size_}; }

 private:
  char* mapping_ = nullptr;
  size_t mapped_ = 0;
  const char* start_ = nullptr;
  size_t size_ = 0;
};

}  // namespace corvalith::test_support
