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
#include "vector128_layer.hpp"

namespace wendle::detail::ssse3 {

struct m128i_vector {
  using vector = __m128i;
};

struct vector128 : vector128_primitives<m128i_vector> {
  // A stride is two vectors: 32 positions, as wide as the AVX2 lanes'
  // masks.
  static constexpr std::size_t stride_vectors = 2;

  // A bit for each byte of two vectors whose high bit is set, the first's low.
  WENDLE_ALWAYS_INLINE static std::uint32_t high_bits(vector low, vector high) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16U;
  }
  // bytes[order], zero where order's high bit is set.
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
