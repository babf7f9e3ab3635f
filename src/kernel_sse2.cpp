// The SSE2 kernel, for every x86-64 processor: 16 positions at a time.
// SSE2 has no byte shuffle to look classes up with, so each byte that can
// begin or continue a candidate pair is compared for in turn.
#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "kernel.hpp"
#include "rewrite_pass.hpp"

namespace wendle::detail {
namespace {

// The bytes that have a class, and the class each has.
template <bool firsts>
constexpr auto classed_bytes() {
  constexpr std::size_t count = [] {
    std::size_t n = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
      n += (firsts ? first_class : second_class).of(static_cast<unsigned char>(byte)) != 0 ? 1 : 0;
    }
    return n;
  }();
  std::array<std::pair<unsigned char, std::uint8_t>, count> bytes{};
  std::size_t n = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::uint8_t bits = (firsts ? first_class : second_class).of(static_cast<unsigned char>(byte));
    if (bits != 0) {
      bytes[n++] = {static_cast<unsigned char>(byte), bits};
    }
  }
  return bytes;
}

template <bool firsts>
WENDLE_ALWAYS_INLINE __m128i classify(__m128i bytes) {
  static constexpr auto classed = classed_bytes<firsts>();
  __m128i classes = _mm_setzero_si128();
  for (const auto& [byte, bits] : classed) {
    const __m128i equal = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(byte)));
    classes = _mm_or_si128(classes, _mm_and_si128(equal, _mm_set1_epi8(static_cast<char>(bits))));
  }
  return classes;
}

struct sse2_scanner {
  static constexpr std::size_t width = 16;

  WENDLE_ALWAYS_INLINE static std::uint32_t candidates(const char* at) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i shared = _mm_and_si128(classify<true>(here), classify<false>(next));
    const __m128i none = _mm_cmpeq_epi8(shared, _mm_setzero_si128());
    return ~static_cast<std::uint32_t>(_mm_movemask_epi8(none)) & 0xffffU;
  }
};

}  // namespace

std::size_t rewrite_line_sse2(char* text, std::size_t length) {
  return run_pass<sse2_scanner, false>(text, length);
}

std::size_t rewrite_pieces_sse2(char* text, std::size_t length) {
  return run_pass<sse2_scanner, true>(text, length);
}

}  // namespace wendle::detail
