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

__attribute__((target("sse2"))) size_t FindByteVector(std::string_view bytes, size_t from, char byte) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  const __m128i want = _mm_set1_epi8(byte);
  size_t i = from;
  for (; i + 32 <= n; i += 32) {
    int low = Matches16(p + i, want);
    int high = Matches16(p + i + 16, want);
    if ((low | high) != 0) return i + static_cast<size_t>(__builtin_ctz(low != 0 ? low : high)) + (low != 0 ? 0 : 16);
  }
  return byte_scan::FindByteByWords(bytes, i, byte);
}

__attribute__((target("sse2"))) size_t FindOtherThanVector(std::string_view bytes, size_t from, char byte) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  const __m128i same = _mm_set1_epi8(byte);
  size_t i = from;
  for (; i + 16 <= n; i += 16) {
    int others = ~Matches16(p + i, same) & 0xffff;
    if (others != 0) return i + static_cast<size_t>(__builtin_ctz(others));
  }
  return byte_scan::FindOtherThanByWords(bytes, i, byte);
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

}  // namespace

size_t byte_scan::FindByteByWords(std::string_view bytes, size_t from, char byte) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t i = from;
  for (; i + 16 <= n; i += 16) {
    uint64_t low = MatchMask(Load(p + i), byte);
    uint64_t high = MatchMask(Load(p + i + 8), byte);
    if (low != 0) return i + FirstFlagged(low);
    if (high != 0) return i + 8 + FirstFlagged(high);
  }
  for (; i < n; ++i) {
    if (p[i] == byte) return i;
  }
  return npos;
}

size_t byte_scan::FindOtherThanByWords(std::string_view bytes, size_t from, char byte) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t i = from;
  for (; i + 8 <= n; i += 8) {
    uint64_t others = ~MatchMask(Load(p + i), byte) & (kOnes << 7);
    if (others != 0) return i + FirstFlagged(others);
  }
  for (; i < n; ++i) {
    if (p[i] != byte) return i;
  }
  return npos;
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

size_t FindByte(std::string_view bytes, size_t from, char byte) {
  if (from >= bytes.size()) return npos;
#if defined(CORVALITH_VECTOR_SCAN)
  if (HasVectorScan()) return FindByteVector(bytes, from, byte);
#endif
  return byte_scan::FindByteByWords(bytes, from, byte);
}

size_t FindOtherThan(std::string_view bytes, size_t from, char byte) {
  if (from >= bytes.size()) return npos;
#if defined(CORVALITH_VECTOR_SCAN)
  if (HasVectorScan()) return FindOtherThanVector(bytes, from, byte);
#endif
  return byte_scan::FindOtherThanByWords(bytes, from, byte);
}

size_t FindLoneLineFeed(std::string_view bytes, size_t from) {
  if (from >= bytes.size()) return npos;
#if defined(CORVALITH_VECTOR_SCAN)
  if (HasVectorScan()) return FindLoneLineFeedVector(bytes, from);
#endif
  return byte_scan::FindLoneLineFeedByWords(bytes, from);
}

}  // namespace corvalith
