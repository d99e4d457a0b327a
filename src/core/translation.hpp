// The message translation behind ems_translate_file: a copy of the message
// with one signature added, in the plain or the multipart layout.
#pragma once

#include <cstdint>

namespace corvalith {

struct TranslationReply {
  int32_t result = 0;             // 0 done, 1 failed, 5 a file did not open
  const char* message = nullptr;  // the text to hand the host a copy of, or null
  int32_t code = 0;               // the code that goes with it
};

// Translates the message file `inputPath` into `outputPath` (either may be
// null, which opens nothing). In order:
//   - the message file is opened for reading (a missing one is created
//     empty), then the output is created or emptied, at once;
//   - the signature file is looked up (OpenSignatureFile), which moves
//     lastIndex on when the list is not empty;
//   - either input not open: 5, "Corvalith: Bad file name.", 384;
//   - either text buffer not to be had: 1, "Corvalith: Out of memory", 407;
//   - the output not open: 1; a malformed multipart message: 1;
//   - otherwise the layout is written: 0, or 1 when a write failed.
// Beyond that: a file whose length cannot be told by seeking, or
// whose read meets an error, gives 1 with nothing stored; a failed write
// gives 1 and the output is emptied again, as on every other failure.
// Texts are carried by length, so a NUL byte is written like any other.
// A UTF-8 byte-order mark at the start of the signature is not written.
TranslationReply TranslateMessage(const char* inputPath, const char* outputPath);

}  // namespace corvalith
