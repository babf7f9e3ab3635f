// The 16-byte primitives of the 128-bit layer (vector128_layer.hpp) with NEON,
// which every aarch64 processor has.
#pragma once

#ifndef WENDLE_TARGET_REGION_NEON
#error "vector128_neon.hpp is included inside the NEON target region (target_neon_begin.hpp)"
#endif

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "inlining.hpp"
#include "vector128_layer.hpp"

namespace wendle::detail::neon {

struct uint8x16_vector {
  using vector = uint8x16_t;
};

struct vector128 : vector128_primitives<uint8x16_vector> {
  // A stride is two vectors: 32 positions, as wide as the AVX2 lanes'
  // masks, and high_bits gathers both vectors' bits in one go.
  static constexpr std::size_t stride_vectors = 2;

  // A bit for each byte of two vectors whose high bit is set, the first's
  // low. NEON has no movemask: each byte keeps its own bit of eight, and
  // three pairwise additions gather the bits into four bytes.
  WENDLE_ALWAYS_INLINE static std::uint32_t high_bits(vector low, vector high) {
    constexpr uint8x16_t bits = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t low_bits = vandq_u8(vcltzq_s8(vreinterpretq_s8_u8(low)), bits);
    const uint8x16_t high_bits = vandq_u8(vcltzq_s8(vreinterpretq_s8_u8(high)), bits);
    uint8x16_t sums = vpaddq_u8(low_bits, high_bits);
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u32(vreinterpretq_u32_u8(sums), 0);
  }
  // bytes[order], zero where order is past 15.
  WENDLE_ALWAYS_INLINE static vector shuffle(vector bytes, vector order) { return vqtbl1q_u8(bytes, order); }
};

}  // namespace wendle::detail::neon
