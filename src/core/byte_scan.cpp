#include "core/byte_scan.hpp"

#include <cstdint>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#define CORVALITH_VECTOR_SCAN 1
#endif

namespace corvalith {

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;

uint64_t Load(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The high bit set in every byte of `word` that equals `byte`, and in no
// other: exact, with no carry from one byte into the next.
uint64_t MatchMask(uint64_t word, char byte) {
  uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first byte flagged in a mask of MatchMask (the words are loaded
// little-endian).
size_t FirstFlagged(uint64_t mask) { return static_cast<size_t>(__builtin_ctzll(mask)) / 8; }

bool IsLoneLineFeed(const char* bytes, size_t at) { return bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r'); }

// The first byte at or after `from` that is `byte` (kEqual) or is not.
template <bool kEqual>
size_t FindByWords(std::string_view bytes, size_t from, char byte) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t i = from;
  for (; i + 8 <= n; i += 8) {
    const uint64_t same = MatchMask(Load(p + i), byte);
    const uint64_t hits = kEqual ? same : ~same & (kOnes << 7);
    if (hits != 0) return i + FirstFlagged(hits);
  }
  for (; i < n; ++i) {
    if ((p[i] == byte) == kEqual) return i;
  }
  return npos;
}

#if defined(CORVALITH_VECTOR_SCAN)

// The 32-bit build cannot count on SSE2 at compile time; every processor
// that runs it today has it, and the one that has not gets the words.
bool HasVectorScan() {
#if defined(__SSE2__)
  return true;
#else
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
  }();
  return has;
#endif
}

__attribute__((target("sse2"))) int Matches16(const char* at, __m128i want) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), want));
}

// The bits of a 16-byte block at `at` that hold `byte` (kEqual) or another
// byte (!kEqual).
template <bool kEqual>
__attribute__((target("sse2"))) int Hits16(const char* at, __m128i byte) {
  const int same = Matches16(at, byte);
  return kEqual ? same : ~same & 0xffff;
}

template <bool kEqual>
__attribute__((target("sse2"))) size_t FindVector(std::string_view bytes, size_t from, char byte) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  const __m128i want = _mm_set1_epi8(byte);
  size_t i = from;
  for (; i + 32 <= n; i += 32) {
    const int low = Hits16<kEqual>(p + i, want);
    const int high = Hits16<kEqual>(p + i + 16, want);
    if (low != 0) return i + static_cast<size_t>(__builtin_ctz(low));
    if (high != 0) return i + 16 + static_cast<size_t>(__builtin_ctz(high));
  }
  return FindByWords<kEqual>(bytes, i, byte);
}

__attribute__((target("sse2"))) size_t FindLoneLineFeedVector(std::string_view bytes, size_t from) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  size_t i = from;
  if (i == 0 && n > 0) {
    if (p[0] == '\n') return 0;
    i = 1;
  }
  for (; i + 16 <= n; i += 16) {
    int lineFeeds = Matches16(p + i, lf);
    if (lineFeeds == 0) continue;
    // A line feed whose byte before is a CR ends a pair.
    int lone = lineFeeds & ~Matches16(p + i - 1, cr);
    if (lone != 0) return i + static_cast<size_t>(__builtin_ctz(lone));
  }
  return byte_scan::FindLoneLineFeedByWords(bytes, i);
}

#endif

// One block of `width` bytes at `in` whose lone line feeds are flagged in
// `lone` (bit k for byte k), copied to `out` with a CR before each.
char* CompleteBlock(const char* in, size_t width, unsigned lone, char* out) {
  for (size_t k = 0; k < width; ++k) {
    if ((lone >> k) & 1u) *out++ = '\r';
    *out++ = in[k];
  }
  return out;
}

#if defined(CORVALITH_VECTOR_SCAN)

// Whether more than four bits of `bits` are set, each step clearing the
// lowest: a count of bits is a library call where the processor is not
// known to have one.
bool MoreThanFour(unsigned bits) {
  for (int i = 0; i < 4; ++i) bits &= bits - 1;
  return bits != 0;
}

__attribute__((target("sse2"))) __m128i Load16(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

__attribute__((target("sse2"))) void Store16(char* at, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes);
}

__attribute__((target("sse2"))) size_t CompleteLineFeedsVector(std::string_view bytes, size_t from, size_t to,
                                                               char* out) {
  const char* p = bytes.data();
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i crLfs = _mm_unpacklo_epi8(cr, lf);
  char* o = out;
  size_t i = from;
  if (i == 0 && i < to) {
    o = CompleteBlock(p, 1, p[0] == '\n' ? 1u : 0u, o);
    i = 1;
  }
  // Each block is stored whole; one that holds lone line feeds is stored in
  // stretches, each ended by a CR and the next stretch stored over the rest.
  // The stretches read up to 16 bytes past the block: the loop stops that
  // far from the end.
  for (; i + 32 <= to; i += 16) {
    const __m128i block = Load16(p + i);
    Store16(o, block);
    int lineFeeds = _mm_movemask_epi8(_mm_cmpeq_epi8(block, lf));
    unsigned lone = lineFeeds == 0 ? 0u : static_cast<unsigned>(lineFeeds & ~Matches16(p + i - 1, cr));
    if (lone == 0) {
      o += 16;
      continue;
    }
    if (lone == 0xffff) {
      // Sixteen lone line feeds, as in a run of empty lines: CR LF sixteen times.
      Store16(o, crLfs);
      Store16(o + 16, crLfs);
      o += 32;
      continue;
    }
    if (MoreThanFour(lone)) {
      // Dense line feeds: a byte at a time costs less.
      o = CompleteBlock(p + i, 16, lone, o);
      continue;
    }
    size_t start = 0;
    for (; lone != 0; lone &= lone - 1) {
      const size_t k = static_cast<size_t>(__builtin_ctz(lone));
      Store16(o, Load16(p + i + start));
      o += k - start;
      *o++ = '\r';
      start = k;
    }
    Store16(o, Load16(p + i + start));
    o += 16 - start;
  }
  return static_cast<size_t>(o - out) + byte_scan::CompleteLineFeedsByWords(bytes, i, to, o);
}

#endif

}  // namespace

size_t byte_scan::CompleteLineFeedsByWords(std::string_view bytes, size_t from, size_t to, char* out) {
  // Runs between lone line feeds are copied as they stand, each followed by
  // its CR LF.
  const std::string_view scanned = bytes.substr(0, to);
  char* o = out;
  for (size_t i = from; i < to;) {
    const size_t lone = FindLoneLineFeedByWords(scanned, i);
    const size_t end = lone == npos ? to : lone;
    std::memcpy(o, scanned.data() + i, end - i);
    o += end - i;
    if (lone == npos) break;
    *o++ = '\r';
    *o++ = '\n';
    i = lone + 1;
  }
  return static_cast<size_t>(o - out);
}

size_t byte_scan::FindByteByWords(std::string_view bytes, size_t from, char byte) {
  return FindByWords<true>(bytes, from, byte);
}

size_t byte_scan::FindOtherThanByWords(std::string_view bytes, size_t from, char byte) {
  return FindByWords<false>(bytes, from, byte);
}

size_t byte_scan::FindLoneLineFeedByWords(std::string_view bytes, size_t from) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t i = from;
  if (i == 0 && n > 0) {
    if (p[0] == '\n') return 0;
    i = 1;
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t lineFeeds = MatchMask(Load(p + i), '\n');
    if (lineFeeds == 0) continue;
    uint64_t lone = lineFeeds & ~MatchMask(Load(p + i - 1), '\r');
    if (lone != 0) return i + FirstFlagged(lone);
  }
  for (; i < n; ++i) {
    if (IsLoneLineFeed(p, i)) return i;
  }
  return npos;
}

namespace {

// The fastest way this processor has to FindByWords.
template <bool kEqual>
size_t Find(std::string_view bytes, size_t from, char byte) {
  if (from >= bytes.size()) return npos;
#if defined(CORVALITH_VECTOR_SCAN)
  if (HasVectorScan()) return FindVector<kEqual>(bytes, from, byte);
#endif
  return FindByWords<kEqual>(bytes, from, byte);
}

}  // namespace

size_t FindByte(std::string_view bytes, size_t from, char byte) { return Find<true>(bytes, from, byte); }

size_t FindOtherThan(std::string_view bytes, size_t from, char byte) { return Find<false>(bytes, from, byte); }

size_t CompleteLineFeeds(std::string_view bytes, size_t from, size_t to, char* out) {
#if defined(CORVALITH_VECTOR_SCAN)
  if (HasVectorScan()) return CompleteLineFeedsVector(bytes, from, to, out);
#endif
  return byte_scan::CompleteLineFeedsByWords(bytes, from, to, out);
}

size_t FindLoneLineFeed(std::string_view bytes, size_t from) {
  if (from >= bytes.size()) return npos;
#if defined(CORVALITH_VECTOR_SCAN)
  if (HasVectorScan()) return FindLoneLineFeedVector(bytes, from);
#endif
  return byte_scan::FindLoneLineFeedByWords(bytes, from);
}

}  // namespace corvalith
