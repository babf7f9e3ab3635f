// The AVX2 kernel. Line and pieces take the candidate pass: 64 positions
// a step, each byte's class looked up by its two halves with byte
// shuffles. Input as read takes the lanes (generic/lanes.hpp on
// avx2_layer.hpp), which work out every position at once: on prose about
// twice as fast as the candidate pass, four to five times on text dense
// with matches. Where the lanes' squeeze table cannot be had, input as
// read takes the candidate pass, which needs no table and is three times
// as fast as the SSE2 kernel there; on text where hardly any rule can
// begin (digits, other scripts, binary data) it is faster than the lanes
// themselves.
#include "kernel_prelude.hpp"

#include "target_avx2_begin.hpp"

#include "avx2_layer.hpp"
#include "generic/kernel_body.hpp"

namespace wendle::detail {
namespace avx2 {

inline __m256i broadcast(const nibble_table& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

inline __m256i classify(__m256i bytes, const class_tables& tables) {
  const __m256i halves = _mm256_set1_epi8(0x0f);
  const __m256i low = _mm256_and_si256(bytes, halves);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halves);
  return _mm256_and_si256(_mm256_shuffle_epi8(broadcast(tables.low), low),
                          _mm256_shuffle_epi8(broadcast(tables.high), high));
}

// Tests a slot's four rules at once, each in a lane of its own.
struct matcher {
  inline static const pass_rule& first_match(std::uint64_t window, unsigned slot) {
    const slot_rules& rules = rules_by_slot[slot];
    const __m256i masked = _mm256_and_si256(_mm256_set1_epi64x(static_cast<long long>(window)),
                                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rules.masks.data())));
    const __m256i equal =
        _mm256_cmpeq_epi64(masked, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rules.bits.data())));
    const auto found = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(equal)));
    return *rules.rules[static_cast<std::size_t>(std::countr_zero(found | (1U << rules_per_slot)))];
  }
};

struct scanner {
  // Two vectors a step, so that one mask covers 64 positions.
  static constexpr std::size_t width = 64;
  using matcher = avx2::matcher;

  struct half_masks {
    std::uint32_t candidates;
    std::uint32_t line_feeds;
  };

  inline static half_masks scan_half(const char* at) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i third = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
    const __m256i shared = _mm256_and_si256(
        _mm256_and_si256(classify(first, first_class), classify(second, second_class)),
        classify(third, third_class));
    const __m256i none = _mm256_cmpeq_epi8(shared, _mm256_setzero_si256());
    const __m256i line_feeds = _mm256_cmpeq_epi8(first, _mm256_set1_epi8('\n'));
    return {~static_cast<std::uint32_t>(_mm256_movemask_epi8(none)),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(line_feeds))};
  }

  inline static scan_masks<std::uint64_t> scan(const char* at) {
    const half_masks low = scan_half(at);
    const half_masks high = scan_half(at + 32);
    return {low.candidates | (std::uint64_t{high.candidates} << 32U),
            low.line_feeds | (std::uint64_t{high.line_feeds} << 32U)};
  }
};

struct region {
  using scanner = avx2::scanner;
  using layer = avx2::layer;
};

}  // namespace avx2

template struct kernel_passes<avx2::region>;

}  // namespace wendle::detail

#include "target_end.hpp"
