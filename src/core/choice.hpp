// ChooseSignature: which entry of SignatureList the next translation uses.
#pragma once

#include <cstdint>

namespace corvalith {

// Picks the next index and stores it in SignatureList.lastIndex (in memory
// only; nothing is written to the settings file). Random mode seeds the C
// library's generator with the calendar time in whole seconds at every call
// and takes the first value modulo count, so all choices within one second
// agree. Sequential mode steps lastIndex on by one, modulo count.
//
// Precondition: SignatureList.count > 0. The result always lies in
// 0 .. count - 1, whatever lastIndex the settings file held.
int32_t ChooseSignature();

// The sequential step alone: (lastIndex + 1) modulo count with the remainder
// taking the sign of the dividend, as 32-bit arithmetic gives it (7 with a
// count of 3 gives 2). Two values a hand-edited settings file can hold are
// brought into range here: the sum is taken in 64 bits, so the largest 32-bit lastIndex
// does not overflow, and a negative remainder (a lastIndex below -1) has
// count added to it.
int32_t NextSequentialIndex(int32_t lastIndex, int32_t count);

}  // namespace corvalith
