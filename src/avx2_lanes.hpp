// The block pass in lanes, with AVX2: 32 positions at a time, each
// rule's matches tested on bytes loaded at the offsets its pattern needs,
// in every lane at once; the effects of the rules taken (lane_effects.hpp)
// made by exclusive or; the dropped bytes squeezed out with a shuffle.
// Included by the AVX2 kernel alone, after WENDLE_AVX2 names its
// instruction set.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "lane_effects.hpp"
#include "lane_pass.hpp"
#include "rewrite_pass.hpp"

namespace wendle::detail {

// The window: the 32 positions from `at`, with the bytes lanes_behind
// before and lanes_ahead after them.
using avx2_window = const char*;

template <int offset, unsigned char byte>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i byte_is(avx2_window at) {
  return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offset)),
                           _mm256_set1_epi8(static_cast<char>(byte)));
}

template <std::size_t rule, int at, std::size_t... i>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i matches(avx2_window window, std::index_sequence<i...> /*bytes*/) {
  __m256i all = _mm256_set1_epi8(-1);
  ((all = _mm256_and_si256(all, byte_is<at + static_cast<int>(i), pattern_byte(pass_rules[rule], i)>(window))), ...);
  return all;
}

template <std::size_t rule, int at>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i matches(avx2_window window) {
  return matches<rule, at>(window, std::make_index_sequence<pass_rules[rule].length>{});
}

// Where some rule of `rules`, all of one slot, matches.
template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i any_matches(avx2_window window, std::index_sequence<rule...> /*all*/) {
  __m256i any = _mm256_setzero_si256();
  ((any = (rules & rule_bit(rule)) != 0 ? _mm256_or_si256(any, matches<rule, at>(window)) : any), ...);
  return any;
}

template <rule_set rules, int at>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i any_matches(avx2_window window) {
  constexpr std::size_t shared = shared_start(rules);
  if constexpr (shared != no_rule_index && rules == slot_of(shared)) {
    return matches<shared, at>(window);
  } else {
    return any_matches<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
}

template <rule_set rules, int at, std::uint32_t ignored = 0>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i taken(avx2_window window);

// Where a rule taken a little before consumes the position, so that no
// rule of `slot` is taken there; the blocker groups marked in `ignored`
// left out.
template <rule_set slot, int at, std::uint32_t ignored, std::size_t... group>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i consumed(avx2_window window, std::index_sequence<group...> /*groups*/) {
  __m256i any = _mm256_setzero_si256();
  constexpr const slot_blockers& blockers = blockers_of<slot>;
  ((any = (ignored >> group & 1U) != 0
              ? any
              : _mm256_or_si256(any, taken<blockers.groups[group].rules,
                                           at - static_cast<int>(blockers.groups[group].distance)>(window))),
   ...);
  return any;
}

// Where a rule matches and no rule before it in its slot does.
template <std::size_t rule, int at, std::size_t... earlier>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i first_in_slot(avx2_window window,
                                                       std::index_sequence<earlier...> /*before*/) {
  constexpr rule_set slot = slot_of(rule);
  __m256i found = matches<rule, at>(window);
  ((found = (slot & rule_bit(earlier)) != 0 && can_both_match(pass_rules[earlier], pass_rules[rule], 0)
                ? _mm256_andnot_si256(matches<earlier, at>(window), found)
                : found),
   ...);
  return found;
}

template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i any_first_in_slot(avx2_window window,
                                                           std::index_sequence<rule...> /*all*/) {
  __m256i any = _mm256_setzero_si256();
  ((any = (rules & rule_bit(rule)) != 0
              ? _mm256_or_si256(any, first_in_slot<rule, at>(window, std::make_index_sequence<rule>{}))
              : any),
   ...);
  return any;
}

// Where the pass takes one of `rules`, all of one slot.
template <rule_set rules, int at, std::uint32_t ignored>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i taken(avx2_window window) {
  constexpr rule_set slot = slot_of(first_of(rules));
  __m256i found;
  if constexpr (rules == slot) {
    found = any_matches<rules, at>(window);
  } else {
    found = any_first_in_slot<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
  constexpr std::uint32_t all_groups = (std::uint32_t{1} << blockers_of<slot>.count) - 1;
  if constexpr ((all_groups & ~ignored) != 0) {
    found = _mm256_andnot_si256(
        consumed<slot, at, ignored>(window, std::make_index_sequence<blockers_of<slot>.count>{}), found);
  }
  return found;
}

// Where the groups that drop a byte (`drops`), or change it by `change`,
// are taken.
template <bool drops, std::uint8_t change, std::size_t... group>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 __m256i where_edited(avx2_window window, std::index_sequence<group...> /*groups*/) {
  __m256i any = _mm256_setzero_si256();
  ((any = effect_groups.groups[group].effect.drops == drops &&
                  (drops || effect_groups.groups[group].effect.change == change)
              ? _mm256_or_si256(any, taken<effect_groups.groups[group].rules,
                                           -static_cast<int>(effect_groups.groups[group].effect.offset),
                                           effect_groups.groups[group].ignored>(window))
              : any),
   ...);
  return any;
}

struct lane_edits {
  __m256i change;
  __m256i drops;
};

// Each change is made once, where any group that makes it is taken.
template <std::size_t... value>
WENDLE_ALWAYS_INLINE WENDLE_AVX2 lane_edits edits_of(avx2_window window, std::index_sequence<value...> /*values*/) {
  using groups = std::make_index_sequence<effect_groups.count>;
  __m256i change = _mm256_setzero_si256();
  ((change = _mm256_or_si256(change, _mm256_and_si256(where_edited<false, lane_changes.values[value]>(window, groups{}),
                                                      _mm256_set1_epi8(static_cast<char>(lane_changes.values[value]))))),
   ...);
  return {change, where_edited<true, 0>(window, groups{})};
}

// For each set of dropped positions among eight, the shuffle that moves
// the rest together.
constexpr std::array<std::uint64_t, 256> squeezes = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned dropped = 0; dropped < 256; ++dropped) {
    std::uint64_t order = 0;
    unsigned kept = 0;
    for (unsigned at = 0; at < 8; ++at) {
      if ((dropped >> at & 1U) == 0) {
        order |= std::uint64_t{at} << (8 * kept++);
      }
    }
    for (; kept < 8; ++kept) {
      order |= std::uint64_t{0x80} << (8 * kept);
    }
    table[dropped] = order;
  }
  return table;
}();

// Writes the 16 bytes of `bytes` but those set in `dropped` at `to`.
WENDLE_ALWAYS_INLINE WENDLE_AVX2 char* squeeze(__m128i bytes, unsigned dropped, char* to) {
  const unsigned low = dropped & 0xffU;
  const unsigned high = dropped >> 8U;
  const __m128i order = _mm_add_epi8(
      _mm_set_epi64x(static_cast<long long>(squeezes[high]), static_cast<long long>(squeezes[low])),
      _mm_set_epi64x(0x0808080808080808LL, 0));
  const __m128i kept = _mm_shuffle_epi8(bytes, order);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), kept);
  to += 8 - _mm_popcnt_u32(low);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_unpackhi_epi64(kept, kept));
  return to + 8 - _mm_popcnt_u32(high);
}

struct avx2_lanes {
  static constexpr std::size_t width = 32;

  struct result {
    char* end;
    std::uint32_t line_feeds;
  };

  WENDLE_AVX2 static result rewrite(const char* at, char* to, std::uint32_t dropped) {
    const lane_edits edits = edits_of(at, std::make_index_sequence<lane_changes.count>{});
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i out = _mm256_xor_si256(text, edits.change);
    const auto drops = static_cast<std::uint32_t>(_mm256_movemask_epi8(edits.drops)) | dropped;
    const auto line_feeds =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(text, _mm256_set1_epi8('\n'))));
    to = squeeze(_mm256_castsi256_si128(out), drops & 0xffffU, to);
    to = squeeze(_mm256_extracti128_si256(out, 1), drops >> 16U, to);
    return {to, line_feeds};
  }
};

}  // namespace wendle::detail
