// The 16-byte primitives of the 128-bit layer (vector128_layer.hpp) with
// WebAssembly's SIMD128, by its own intrinsics.
#pragma once

#ifndef WENDLE_TARGET_REGION_SIMD128
#error "vector128_wasm.hpp is included inside the SIMD128 target region (target_simd128_begin.hpp)"
#endif

#include <wasm_simd128.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "inlining.hpp"

namespace wendle::detail::simd128 {

struct vector128 {
  using vector = v128_t;
  // A stride is one vector. V8 keeps what one vector's working out needs
  // in registers; with two, it spills most of it to the stack and reloads
  // it at each use, and the module ran at about 70% of the speed.
  static constexpr std::size_t stride_vectors = 1;

  WENDLE_ALWAYS_INLINE static vector load(const void* at) { return wasm_v128_load(at); }
  WENDLE_ALWAYS_INLINE static void store(char* to, vector bytes) { wasm_v128_store(to, bytes); }
  WENDLE_ALWAYS_INLINE static vector splat(std::uint8_t byte) { return wasm_u8x16_splat(byte); }
  WENDLE_ALWAYS_INLINE static vector equal(vector a, vector b) { return wasm_i8x16_eq(a, b); }
  WENDLE_ALWAYS_INLINE static vector both(vector a, vector b) { return wasm_v128_and(a, b); }
  WENDLE_ALWAYS_INLINE static vector either(vector a, vector b) { return wasm_v128_or(a, b); }
  // The or of two masks, each byte 0 or 0xff, as their greater bytes. An or
  // of compares the compiler folds into a vector of booleans, which it then
  // widens back with two shifts, ten instructions under V8, each time one
  // is used; it leaves a maximum as it is, one instruction. The module ran
  // 10 to 15% faster in Node for it.
  WENDLE_ALWAYS_INLINE static vector either_mask(vector a, vector b) { return wasm_u8x16_max(a, b); }
  WENDLE_ALWAYS_INLINE static vector differ(vector a, vector b) { return wasm_v128_xor(a, b); }
  // The bytes of `a` where the mask `unless` (each byte 0 or 0xff) is
  // clear, as `a` less `unless` held at zero. The compiler turns an andnot
  // of masks into a select on a vector of booleans, nine instructions
  // under V8; it leaves a saturating subtraction as it is, one.
  WENDLE_ALWAYS_INLINE static vector but_not(vector a, vector unless) { return wasm_u8x16_sub_sat(a, unless); }
  WENDLE_ALWAYS_INLINE static vector high_halves(vector bytes) { return wasm_u8x16_shr(bytes, 4); }
  // A bit for each byte whose high bit is set, the first byte's lowest.
  WENDLE_ALWAYS_INLINE static std::uint16_t high_bits(vector bytes) {
    return static_cast<std::uint16_t>(wasm_i8x16_bitmask(bytes));
  }
  // table[index & 15]; swizzle gives zero for an index past 15, so the
  // high half is cleared first.
  WENDLE_ALWAYS_INLINE static vector look_up(vector table, vector index) {
    return wasm_i8x16_swizzle(table, wasm_v128_and(index, wasm_u8x16_splat(0x0f)));
  }
  // bytes[order], zero where order is 0x80.
  WENDLE_ALWAYS_INLINE static vector shuffle(vector bytes, vector order) { return wasm_i8x16_swizzle(bytes, order); }
  WENDLE_ALWAYS_INLINE static unsigned count_ones(unsigned sixteen_bits) {
    return static_cast<unsigned>(std::popcount(sixteen_bits));
  }
};

}  // namespace wendle::detail::simd128
