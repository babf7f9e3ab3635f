// The 16-byte primitives of the 128-bit layer (vector128_layer.hpp) with SSSE3,
// for x86-64 processors without AVX2: pshufb is the byte shuffle that
// SSE2 lacks.
#pragma once

#ifndef WENDLE_TARGET_REGION_SSSE3
#error "vector128_ssse3.hpp is included inside the SSSE3 target region (target_ssse3_begin.hpp)"
#endif

#include <tmmintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "inlining.hpp"

namespace wendle::detail::ssse3 {

struct vector128 {
  using vector = __m128i;
  // A stride is two vectors: 32 positions, as wide as the AVX2 lanes'
  // masks.
  static constexpr std::size_t stride_vectors = 2;

  WENDLE_ALWAYS_INLINE static vector load(const void* at) { return _mm_loadu_si128(static_cast<const __m128i*>(at)); }
  WENDLE_ALWAYS_INLINE static void store(char* to, vector bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
  }
  WENDLE_ALWAYS_INLINE static vector splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
  WENDLE_ALWAYS_INLINE static vector equal(vector a, vector b) { return _mm_cmpeq_epi8(a, b); }
  WENDLE_ALWAYS_INLINE static vector both(vector a, vector b) { return _mm_and_si128(a, b); }
  WENDLE_ALWAYS_INLINE static vector either(vector a, vector b) { return _mm_or_si128(a, b); }
  WENDLE_ALWAYS_INLINE static vector differ(vector a, vector b) { return _mm_xor_si128(a, b); }
  // The bytes of `a` where the mask `unless` (each byte 0 or 0xff) is clear.
  WENDLE_ALWAYS_INLINE static vector but_not(vector a, vector unless) { return _mm_andnot_si128(unless, a); }
  WENDLE_ALWAYS_INLINE static vector high_halves(vector bytes) {
    return _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0f));
  }
  // A bit for each byte of two vectors whose high bit is set, the first's low.
  WENDLE_ALWAYS_INLINE static std::uint32_t high_bits(vector low, vector high) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16U;
  }
  // table[index & 15]; pshufb gives zero where the index's high bit is
  // set, so the high half is cleared first.
  WENDLE_ALWAYS_INLINE static vector look_up(vector table, vector index) {
    return _mm_shuffle_epi8(table, _mm_and_si128(index, _mm_set1_epi8(0x0f)));
  }
  // bytes[order], zero where order is 0x80.
  WENDLE_ALWAYS_INLINE static vector shuffle(vector bytes, vector order) { return _mm_shuffle_epi8(bytes, order); }
  // Some processors with SSSE3 lack POPCNT: a table of eight bits.
  WENDLE_ALWAYS_INLINE static unsigned count_ones(unsigned sixteen_bits) {
    return ones_in_byte[sixteen_bits & 0xffU] + ones_in_byte[sixteen_bits >> 8U];
  }

 private:
  static constexpr std::array<std::uint8_t, 256> ones_in_byte = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
      table[byte] = static_cast<std::uint8_t>(std::popcount(byte));
    }
    return table;
  }();
};

}  // namespace wendle::detail::ssse3
