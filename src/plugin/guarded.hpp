// The exception wall of every entry point that does more than hand out
// fixed data: no exception may unwind into the host, whose frames know
// nothing of ours.
#pragma once

#include <cstdint>

namespace corvalith {

// Runs `body` and returns what it returns, or `onException` if anything is
// thrown.
template <typename Body>
int32_t Guarded(int32_t onException, Body&& body) {
  try {
    return body();
  } catch (...) {
    return onException;
  }
}

}  // namespace corvalith
