// The 16-byte primitives of the 128-bit layer (vector128_layer.hpp) with NEON,
// which every aarch64 processor has.
#pragma once

#ifndef WENDLE_TARGET_REGION_NEON
#error "vector128_neon.hpp is included inside the NEON target region (target_neon_begin.hpp)"
#endif

#include <arm_neon.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "inlining.hpp"

namespace wendle::detail::neon {

struct vector128 {
  using vector = uint8x16_t;
  // A stride is two vectors: 32 positions, as wide as the AVX2 lanes'
  // masks, and high_bits gathers both vectors' bits in one go.
  static constexpr std::size_t stride_vectors = 2;

  WENDLE_ALWAYS_INLINE static vector load(const void* at) { return vld1q_u8(static_cast<const std::uint8_t*>(at)); }
  WENDLE_ALWAYS_INLINE static void store(char* to, vector bytes) {
    vst1q_u8(reinterpret_cast<std::uint8_t*>(to), bytes);
  }
  WENDLE_ALWAYS_INLINE static vector splat(std::uint8_t byte) { return vdupq_n_u8(byte); }
  WENDLE_ALWAYS_INLINE static vector equal(vector a, vector b) { return vceqq_u8(a, b); }
  WENDLE_ALWAYS_INLINE static vector both(vector a, vector b) { return vandq_u8(a, b); }
  WENDLE_ALWAYS_INLINE static vector either(vector a, vector b) { return vorrq_u8(a, b); }
  WENDLE_ALWAYS_INLINE static vector differ(vector a, vector b) { return veorq_u8(a, b); }
  // The bytes of `a` where the mask `unless` (each byte 0 or 0xff) is clear.
  WENDLE_ALWAYS_INLINE static vector but_not(vector a, vector unless) { return vbicq_u8(a, unless); }
  WENDLE_ALWAYS_INLINE static vector high_halves(vector bytes) { return vshrq_n_u8(bytes, 4); }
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
  // table[index & 15]; tbl gives zero for an index past 15, so the high
  // half is cleared first.
  WENDLE_ALWAYS_INLINE static vector look_up(vector table, vector index) {
    return vqtbl1q_u8(table, vandq_u8(index, vdupq_n_u8(0x0f)));
  }
  // bytes[order], zero where order is 0x80.
  WENDLE_ALWAYS_INLINE static vector shuffle(vector bytes, vector order) { return vqtbl1q_u8(bytes, order); }
  WENDLE_ALWAYS_INLINE static unsigned count_ones(unsigned sixteen_bits) {
    return static_cast<unsigned>(std::popcount(sixteen_bits));
  }
};

}  // namespace wendle::detail::neon
