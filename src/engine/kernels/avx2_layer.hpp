// The AVX2 layer of the lanes (generic/lanes.hpp): 32 positions a stride,
// a condition held as a byte that is all ones where it holds, made by
// byte compares and combined by vector logic; a change looked up by a
// byte shuffle of the text; the dropped bytes squeezed out of each half of
// the stride by a byte shuffle from the squeeze table.
#pragma once

#ifndef WENDLE_TARGET_REGION_AVX2
#error "avx2_layer.hpp is included inside the AVX2 target region (target_avx2_begin.hpp)"
#endif

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "inlining.hpp"
#include "squeeze_orders.hpp"

namespace wendle::detail::avx2 {

struct layer {
  static constexpr std::size_t width = 32;
  using mask = std::uint32_t;
  using bytes = __m256i;
  using condition = __m256i;

  WENDLE_ALWAYS_INLINE static bytes load(const char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }
  WENDLE_ALWAYS_INLINE static condition equals(bytes text, unsigned char byte) {
    return _mm256_cmpeq_epi8(text, _mm256_set1_epi8(static_cast<char>(byte)));
  }
  WENDLE_ALWAYS_INLINE static condition all(condition a, condition b) { return _mm256_and_si256(a, b); }
  WENDLE_ALWAYS_INLINE static condition any(condition a, condition b) { return _mm256_or_si256(a, b); }
  WENDLE_ALWAYS_INLINE static condition but_not(condition a, condition b) { return _mm256_andnot_si256(b, a); }
  WENDLE_ALWAYS_INLINE static mask positions(condition holds) {
    return static_cast<mask>(_mm256_movemask_epi8(holds));
  }

  // A byte shuffle reads only the low four bits of the text's bytes, and
  // gives zero for a byte with the high bit set, where no group is taken
  // anyway.
  WENDLE_ALWAYS_INLINE static bytes change_where(condition taken, const std::array<std::uint8_t, 16>& by_low_bits,
                                                 bytes text) {
    const __m256i table =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(by_low_bits.data())));
    return _mm256_and_si256(taken, _mm256_shuffle_epi8(table, text));
  }
  WENDLE_ALWAYS_INLINE static bytes merge(bytes a, bytes b) { return _mm256_or_si256(a, b); }
  WENDLE_ALWAYS_INLINE static bytes apply(bytes text, bytes changes) { return _mm256_xor_si256(text, changes); }

  WENDLE_ALWAYS_INLINE static char* write(bytes out, mask dropped, char* to, const squeeze_order_table& orders) {
    to = squeeze(_mm256_castsi256_si128(out), dropped & 0xffffU, to, orders);
    return squeeze(_mm256_extracti128_si256(out, 1), dropped >> 16U, to, orders);
  }

 private:
  // Writes the 16 bytes of `bytes` but those set in `dropped` at `to`,
  // and up to 16 bytes more past them.
  WENDLE_ALWAYS_INLINE static char* squeeze(__m128i bytes, unsigned dropped, char* to,
                                            const squeeze_order_table& orders) {
    const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(orders[dropped].from.data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(bytes, order));
    return to + 16 - _mm_popcnt_u32(dropped);
  }
};

}  // namespace wendle::detail::avx2
