// Scans over a whole message's bytes, 16 bytes or a machine word at a time.
// The C run-time's memchr looks at one byte at a time on some systems
// (under Wine among them), and a message is scanned more than once: by the
// layout planner for its searches, and by the writer for lone line feeds.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvalith {

// The position of the first `byte` in `bytes` at or after `from`, or npos.
size_t FindByte(std::string_view bytes, size_t from, char byte);

// The position of the first byte other than `byte` at or after `from`, or
// npos: the end of a run of one byte.
size_t FindOtherThan(std::string_view bytes, size_t from, char byte);

// The position of the first lone line feed in `bytes` at or after `from`, or
// npos: an LF that does not end a CR LF pair (the byte before `from` counts).
size_t FindLoneLineFeed(std::string_view bytes, size_t from);

// Copies bytes[from, to) to `out` with a CR put before every lone line
// feed (the byte before `from` counts); the number of bytes put. `out`
// must have room for twice the bytes and 16 more.
size_t CompleteLineFeeds(std::string_view bytes, size_t from, size_t to, char* out);

namespace byte_scan {

// The same scans a machine word at a time, which the two above use where
// the processor has no 16-byte compare, and for the bytes at the end. Here
// so that the tests hold both ways to the plain loop.
size_t FindByteByWords(std::string_view bytes, size_t from, char byte);
size_t FindOtherThanByWords(std::string_view bytes, size_t from, char byte);
size_t FindLoneLineFeedByWords(std::string_view bytes, size_t from);
size_t CompleteLineFeedsByWords(std::string_view bytes, size_t from, size_t to, char* out);

}  // namespace byte_scan

}  // namespace corvalith
