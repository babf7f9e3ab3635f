// The 16-byte primitives of the 128-bit layer (vector128_layer.hpp) with
// WebAssembly's SIMD128, by its own intrinsics.
#pragma once

#ifndef WENDLE_TARGET_REGION_SIMD128
#error "vector128_wasm.hpp is included inside the SIMD128 target region (target_simd128_begin.hpp)"
#endif

#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

#include "inlining.hpp"
#include "vector128_layer.hpp"

namespace wendle::detail::simd128 {

struct v128_vector {
  using vector = v128_t;
};

struct vector128 : vector128_primitives<v128_vector> {
  // A stride is one vector. V8 keeps what one vector's working out needs
  // in registers; with two, it spills most of it to the stack and reloads
  // it at each use, and the module ran at about 70% of the speed.
  static constexpr std::size_t stride_vectors = 1;

  // The or of two masks, each byte 0 or 0xff, as their greater bytes. An or
  // of compares the compiler folds into a vector of booleans, which it then
  // widens back with two shifts, ten instructions under V8, each time one
  // is used; it leaves a maximum as it is, one instruction. The module ran
  // 10 to 15% faster in Node for it.
  WENDLE_ALWAYS_INLINE static vector either_mask(vector a, vector b) { return wasm_u8x16_max(a, b); }
  // The bytes of `a` where the mask `unless` (each byte 0 or 0xff) is
  // clear, as `a` less `unless` held at zero. The compiler turns an andnot
  // of masks into a select on a vector of booleans, nine instructions
  // under V8; it leaves a saturating subtraction as it is, one.
  WENDLE_ALWAYS_INLINE static vector but_not(vector a, vector unless) { return wasm_u8x16_sub_sat(a, unless); }
  // A bit for each byte whose high bit is set, the first byte's lowest.
  WENDLE_ALWAYS_INLINE static std::uint16_t high_bits(vector bytes) {
    return static_cast<std::uint16_t>(wasm_i8x16_bitmask(bytes));
  }
  // bytes[order], zero where order is past 15.
  WENDLE_ALWAYS_INLINE static vector shuffle(vector bytes, vector order) { return wasm_i8x16_swizzle(bytes, order); }
};

}  // namespace wendle::detail::simd128
