#include "core/choice.hpp"

#include <cstdlib>
#include <ctime>

#include "core/signature_list.hpp"

namespace corvalith {

int32_t NextSequentialIndex(int32_t lastIndex, int32_t count) {
  int64_t next = (static_cast<int64_t>(lastIndex) + 1) % count;
  if (next < 0) next += count;
  return static_cast<int32_t>(next);
}

int32_t ChooseSignature() {
  const int32_t count = SignatureList.count;
  if (SignatureList.mode == ChoiceMode::Sequential) {
    SignatureList.lastIndex = NextSequentialIndex(SignatureList.lastIndex, count);
  } else {
    // Re-seeded at every choice, and only the first value is used: the index
    // is a function of the current second.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    SignatureList.lastIndex = std::rand() % count;
  }
  return SignatureList.lastIndex;
}

}  // namespace corvalith
