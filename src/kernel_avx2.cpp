// The AVX2 kernel: 32 positions at a time, every byte's fate worked out
// at once with byte compares, and the deleted bytes squeezed out with
// byte shuffles.
#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "byte_actions.hpp"
#include "kernel.hpp"
#include "window_pass.hpp"

#define WENDLE_AVX2 __attribute__((target("avx2,popcnt")))
#define WENDLE_AVX2_STEP WENDLE_AVX2 inline
// Each pass is compiled whole, every step in it, with no call between.
#define WENDLE_AVX2_PASS __attribute__((target("avx2,popcnt"), flatten))

namespace wendle::detail {
namespace {

// For each set of kept bytes in a group of eight, the shuffle that moves
// them to the front.
constexpr std::array<std::uint64_t, 256> squeeze_shuffles = [] {
  std::array<std::uint64_t, 256> shuffles{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    std::uint64_t shuffle = ~std::uint64_t{0};  // bytes past the kept ones: zero
    unsigned placed = 0;
    for (unsigned at = 0; at < 8; ++at) {
      if ((kept >> at & 1U) != 0) {
        shuffle &= ~(std::uint64_t{0xff} << (8 * placed));
        shuffle |= std::uint64_t{at} << (8 * placed);
        ++placed;
      }
    }
    shuffles[kept] = shuffle;
  }
  return shuffles;
}();

// The two vectors of a 64-byte step, worked on side by side so that each
// constant is loaded once for both.
struct vector_pair {
  __m256i low;
  __m256i high;
};

WENDLE_AVX2_STEP vector_pair operator&(vector_pair a, vector_pair b) {
  return {_mm256_and_si256(a.low, b.low), _mm256_and_si256(a.high, b.high)};
}

WENDLE_AVX2_STEP vector_pair operator|(vector_pair a, vector_pair b) {
  return {_mm256_or_si256(a.low, b.low), _mm256_or_si256(a.high, b.high)};
}

WENDLE_AVX2_STEP vector_pair operator^(vector_pair a, vector_pair b) {
  return {_mm256_xor_si256(a.low, b.low), _mm256_xor_si256(a.high, b.high)};
}

// `a` where `b` is zero.
WENDLE_AVX2_STEP vector_pair unless(vector_pair a, vector_pair b) {
  return {_mm256_andnot_si256(b.low, a.low), _mm256_andnot_si256(b.high, a.high)};
}

WENDLE_AVX2_STEP vector_pair equal(vector_pair a, __m256i b) {
  return {_mm256_cmpeq_epi8(a.low, b), _mm256_cmpeq_epi8(a.high, b)};
}

WENDLE_AVX2_STEP vector_pair greater(vector_pair a, __m256i b) {
  return {_mm256_cmpgt_epi8(a.low, b), _mm256_cmpgt_epi8(a.high, b)};
}

WENDLE_AVX2_STEP vector_pair look_up(__m256i table, vector_pair indices) {
  return {_mm256_shuffle_epi8(table, indices.low), _mm256_shuffle_epi8(table, indices.high)};
}

WENDLE_AVX2_STEP vector_pair load_pair(const char* at) {
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32))};
}

struct avx2_lanes {
  static constexpr std::size_t width = 64;

  // The previous step's steps (bytes consumed by the first rule matching
  // at each position) and fired kinds, in its high vector.
  struct history {
    __m256i steps;
    __m256i fired;
  };

  WENDLE_AVX2_STEP static history start(bool leading_h_first) {
    // The piece starts here: as though a line feed came before it.
    const int kind = leading_h_first ? kinds.of_rule[leading_h_rule] : 0;
    const int step = leading_h_first ? pass_rules[leading_h_rule].step : 0;
    return {_mm256_setr_epi64x(0, 0, 0, static_cast<long long>(std::uint64_t(step) << 56U)),
            _mm256_setr_epi64x(0, 0, 0, static_cast<long long>(std::uint64_t(kind) << 56U))};
  }

  WENDLE_AVX2_STEP static std::uint64_t line_feeds(const char* at) {
    return mask_of(equal(load_pair(at), _mm256_set1_epi8('\n')));
  }

  template <bool line_feeds_start_pieces>
  WENDLE_AVX2_STEP static std::size_t rewrite(const char* at, history& before, char* to, std::uint64_t valid) {
    const vector_pair matched =
        first_kinds<line_feeds_start_pieces>(at, std::make_index_sequence<pass_rule_count>{});
    const vector_pair steps = look_up(table(step_of_kind), matched);
    const vector_pair consumed =
        consumed_by_earlier(steps, before.steps, std::make_index_sequence<consuming_offsets.second>{});
    const vector_pair fired = unless(matched, consumed);
    const vector_pair action = actions(fired, before.fired, std::make_index_sequence<editing_offsets.second>{});
    before = {steps.high, fired.high};
    const vector_pair rewritten = load_pair(at) ^ action;
    const std::uint64_t kept = ~mask_of(equal(action, _mm256_set1_epi8(static_cast<char>(deleted_mark)))) & valid;
    const std::size_t written = squeeze(rewritten.low, static_cast<std::uint32_t>(kept), to);
    return written + squeeze(rewritten.high, static_cast<std::uint32_t>(kept >> 32U), to + written);
  }

 private:
  static constexpr std::size_t leading_h_rule = static_cast<std::size_t>(
      std::ranges::find_if(pass_rules, [](const pass_rule& rule) { return rule.starts_piece; }) - pass_rules.begin());

  WENDLE_AVX2_STEP static std::uint64_t mask_of(vector_pair bytes) {
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes.low));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes.high));
    return low | std::uint64_t{high} << 32U;
  }

  WENDLE_AVX2_STEP static __m256i table(const kind_table& bytes) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data())));
  }

  // Each byte's value from `back` positions before it, `before` being the
  // previous step's high vector.
  template <std::size_t back>
  WENDLE_AVX2_STEP static vector_pair earlier(vector_pair current, __m256i before) {
    if constexpr (back == 0) {
      return current;
    } else {
      const __m256i low_across = _mm256_permute2x128_si256(before, current.low, 0x21);
      const __m256i high_across = _mm256_permute2x128_si256(current.low, current.high, 0x21);
      return {_mm256_alignr_epi8(current.low, low_across, 16 - back),
              _mm256_alignr_epi8(current.high, high_across, 16 - back)};
    }
  }

  // A position inside what a match before it consumes fires no rule.
  template <std::size_t... index>
  WENDLE_AVX2_STEP static vector_pair consumed_by_earlier(vector_pair steps, __m256i before,
                                                         std::index_sequence<index...>) {
    vector_pair consumed{_mm256_setzero_si256(), _mm256_setzero_si256()};
    ((consumed = consumed | greater(earlier<consuming_offsets.first[index]>(steps, before),
                                    _mm256_set1_epi8(static_cast<char>(consuming_offsets.first[index])))),
     ...);
    return consumed;
  }

  // What the rule fired at or just before each byte does to it.
  template <std::size_t... index>
  WENDLE_AVX2_STEP static vector_pair actions(vector_pair fired, __m256i before, std::index_sequence<index...>) {
    vector_pair action{_mm256_setzero_si256(), _mm256_setzero_si256()};
    ((action = action | look_up(table(action_of_kind[editing_offsets.first[index]]),
                                earlier<editing_offsets.first[index]>(fired, before))),
     ...);
    return action;
  }

  template <std::size_t rule, std::size_t... offset>
  WENDLE_AVX2_STEP static vector_pair matches(const char* at, std::index_sequence<offset...>) {
    vector_pair all{_mm256_set1_epi8(-1), _mm256_set1_epi8(-1)};
    ((all = all & equal(load_pair(at + offset), _mm256_set1_epi8(pass_rules[rule].pattern.bytes[offset]))), ...);
    return all;
  }

  // The kind of the first rule, in the pass's order, that matches at each
  // position: the rules are tried from the last, each overwriting.
  template <bool line_feeds_start_pieces, std::size_t... rule>
  WENDLE_AVX2_STEP static vector_pair first_kinds(const char* at, std::index_sequence<rule...>) {
    vector_pair kind{_mm256_setzero_si256(), _mm256_setzero_si256()};
    ((kind = try_rule<line_feeds_start_pieces, pass_rule_count - 1 - rule>(at, kind)), ...);
    return kind;
  }

  template <bool line_feeds_start_pieces, std::size_t rule>
  WENDLE_AVX2_STEP static vector_pair try_rule(const char* at, vector_pair kind) {
    if constexpr (pass_rules[rule].starts_piece && !line_feeds_start_pieces) {
      return kind;
    } else {
      const __m256i value = _mm256_set1_epi8(static_cast<char>(kinds.of_rule[rule]));
      const vector_pair found = matches<rule>(at, std::make_index_sequence<pass_rules[rule].length>{});
      return {_mm256_blendv_epi8(kind.low, value, found.low), _mm256_blendv_epi8(kind.high, value, found.high)};
    }
  }

  // Writes the kept bytes of each half, a group of eight at a time: the
  // first group's shuffle in the low half of the vector, the second's in
  // the high half, then the high half again right after the first's kept
  // bytes.
  WENDLE_AVX2_STEP static std::size_t squeeze_half(__m128i bytes, std::uint32_t kept, char* to) {
    const std::uint32_t first = kept & 0xffU;
    const std::uint32_t second = (kept >> 8U) & 0xffU;
    const __m128i shuffle = _mm_set_epi64x(static_cast<long long>(squeeze_shuffles[second] + 0x0808080808080808U),
                                           static_cast<long long>(squeeze_shuffles[first]));
    const __m128i squeezed = _mm_shuffle_epi8(bytes, shuffle);
    const auto first_count = static_cast<std::size_t>(std::popcount(first));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), squeezed);
    _mm_storeh_pd(reinterpret_cast<double*>(to + first_count), _mm_castsi128_pd(squeezed));
    return first_count + static_cast<std::size_t>(std::popcount(second));
  }

  WENDLE_AVX2_STEP static std::size_t squeeze(__m256i bytes, std::uint32_t kept, char* to) {
    const std::size_t low = squeeze_half(_mm256_castsi256_si128(bytes), kept & 0xffffU, to);
    return low + squeeze_half(_mm256_extracti128_si256(bytes, 1), kept >> 16U, to + low);
  }
};

}  // namespace

WENDLE_AVX2_PASS std::size_t rewrite_line_avx2(char* text, std::size_t length) {
  return run_window_pass<avx2_lanes, pass_mode::line>(text, length, text);
}

WENDLE_AVX2_PASS std::size_t rewrite_pieces_avx2(char* text, std::size_t length) {
  return run_window_pass<avx2_lanes, pass_mode::pieces>(text, length, text);
}

WENDLE_AVX2_PASS std::size_t rewrite_block_avx2(const char* from, std::size_t length, char* to) {
  return run_window_pass<avx2_lanes, pass_mode::block>(from, length, to);
}

}  // namespace wendle::detail
