// The AVX2 kernel: 32 positions at a time, each byte's class looked up by
// its two halves with byte shuffles.
#include <immintrin.h>

#include <cstdint>

#include "kernel.hpp"
#include "rewrite_pass.hpp"

#define WENDLE_AVX2 __attribute__((target("avx2")))

namespace wendle::detail {
namespace {

WENDLE_AVX2 inline __m256i broadcast(const nibble_table& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

WENDLE_AVX2 inline __m256i classify(__m256i bytes, const class_tables& tables) {
  const __m256i halves = _mm256_set1_epi8(0x0f);
  const __m256i low = _mm256_and_si256(bytes, halves);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halves);
  return _mm256_and_si256(_mm256_shuffle_epi8(broadcast(tables.low), low),
                          _mm256_shuffle_epi8(broadcast(tables.high), high));
}

struct avx2_scanner {
  static constexpr std::size_t width = 32;

  WENDLE_AVX2 inline static std::uint32_t candidates(const char* at) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i third = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
    const __m256i shared = _mm256_and_si256(
        _mm256_and_si256(classify(first, first_class), classify(second, second_class)),
        classify(third, third_class));
    const __m256i none = _mm256_cmpeq_epi8(shared, _mm256_setzero_si256());
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
  }
};

}  // namespace

WENDLE_AVX2 std::size_t rewrite_line_avx2(char* text, std::size_t length) {
  return run_pass<avx2_scanner, false>(text, length);
}

WENDLE_AVX2 std::size_t rewrite_pieces_avx2(char* text, std::size_t length) {
  return run_pass<avx2_scanner, true>(text, length);
}

}  // namespace wendle::detail
