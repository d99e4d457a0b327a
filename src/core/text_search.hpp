// Substring searches over a message, linear in its length whatever its
// bytes. A scan for one rare byte of the pattern finds the candidates at
// the speed of FindByte; when the candidates turn out to cost more than the
// text they cover (a message made of the pattern's bytes), the search goes
// on as Knuth-Morris-Pratt from where it stands, which never looks at a
// byte more than twice.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvalith {

// The first occurrence of `pattern` in `bytes` that starts at or after
// `from`, byte for byte; npos when there is none. An empty pattern is found
// at `from`.
size_t FindText(std::string_view bytes, std::string_view pattern, size_t from);

// The same for a pattern of text characters, where the bytes are read by the
// line-end rule (line_ends.hpp): a CR LF pair in `bytes` reads as the one
// character '\n'. The position returned is that of the first byte of the
// occurrence. `from` must not stand inside a pair, or stand on its LF.
size_t FindTextAsRead(std::string_view bytes, std::string_view pattern, size_t from);

}  // namespace corvalith
