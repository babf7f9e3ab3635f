// The block pass in lanes, with AVX-512: 64 positions at a time. Each
// rule's matches are worked out in every lane at once from bytes loaded at
// the offsets its pattern needs, as bytes that are zero where a condition
// holds (zero_where, below), with plain vector logic that the compiler
// folds into three-input instructions; only the few results the changes
// and the squeeze need become mask registers. The changes the rules taken
// make (change_lookups.hpp) are looked up one lookup at a time by byte
// shuffles that keep only the positions where the lookup's groups are
// taken, and folded into the text by one three-input logic instruction;
// the dropped bytes are squeezed out by one byte compress.
#pragma once

#ifndef WENDLE_TARGET_REGION_AVX512
#error "avx512_lanes.hpp is included inside the AVX-512 target region (target_avx512_begin.hpp)"
#endif

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "blocker_groups.hpp"
#include "change_lookups.hpp"
#include "effect_groups.hpp"
#include "inlining.hpp"
#include "lane_window.hpp"
#include "rule_overlaps.hpp"
#include "rule_pairs.hpp"

namespace wendle::detail {

// The window: the 64 positions from `at`, with the bytes lanes_behind
// before and lanes_ahead after them.
using avx512_window = const char*;

// One bit for each of the 64 positions.
using position_mask = std::uint64_t;

// Whether something holds at each of the 64 positions, as a byte that is
// zero where it does and not where it does not. Built with compares into
// mask registers, combined by mask operations, the lanes ran no faster
// than the AVX2 lanes on a Zen 5; these bytes are made and combined by
// plain vector operations, which ran twice as fast there, and become
// masks only at the end, where the changes and the compress need them.
using zero_where = __m512i;

// Holds nowhere: what stands in a fold for a condition left out.
WENDLE_ALWAYS_INLINE zero_where nowhere() { return _mm512_set1_epi8(-1); }

template <int offset, unsigned char byte>
WENDLE_ALWAYS_INLINE zero_where byte_at_is(avx512_window at) {
  return _mm512_xor_si512(_mm512_loadu_si512(at + offset), _mm512_set1_epi8(static_cast<char>(byte)));
}

// Zero only where each is zero.
template <typename... conditions>
WENDLE_ALWAYS_INLINE zero_where all_of(zero_where first, conditions... rest) {
  ((first = _mm512_or_si512(first, rest)), ...);
  return first;
}

// Zero where any of the conditions whose bits are set in `present` is
// zero: the smallest of their bytes. The others, the folds' stand-ins for
// what they leave out, are not looked at: g++ 12 keeps a minimum taken
// with a constant of all ones.
template <std::uint64_t present, std::size_t... i, typename... conditions>
WENDLE_ALWAYS_INLINE zero_where any_of(std::index_sequence<i...> /*places*/, conditions... values) {
  zero_where any = nowhere();
  bool first = true;
  ((any = (present >> i & 1U) == 0 ? any
          : std::exchange(first, false) ? values
                                        : _mm512_min_epu8(any, values)),
   ...);
  return any;
}

template <std::uint64_t present, typename... conditions>
WENDLE_ALWAYS_INLINE zero_where any_of(conditions... values) {
  return any_of<present>(std::index_sequence_for<conditions...>{}, values...);
}

// Zero where `found` is and `excluded` is not: a saturating 1 - x is
// zero where x is not.
WENDLE_ALWAYS_INLINE zero_where but_not(zero_where found, zero_where excluded) {
  return _mm512_or_si512(found, _mm512_subs_epu8(_mm512_set1_epi8(1), excluded));
}

WENDLE_ALWAYS_INLINE position_mask positions(zero_where condition) {
  return _mm512_testn_epi8_mask(condition, condition);
}

template <std::size_t rule, int at, std::size_t... i>
WENDLE_ALWAYS_INLINE zero_where matches(avx512_window window, std::index_sequence<i...> /*bytes*/) {
  return all_of(byte_at_is<at + static_cast<int>(i), pattern_byte(pass_rules[rule], i)>(window)...);
}

template <std::size_t rule, int at>
WENDLE_ALWAYS_INLINE zero_where matches(avx512_window window) {
  return matches<rule, at>(window, std::make_index_sequence<pass_rules[rule].length>{});
}

// Where some rule of `rules`, all of one pair, matches.
template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE zero_where any_matches(avx512_window window,
                                                         std::index_sequence<rule...> /*all*/) {
  return any_of<rules>(((rules & rule_bit(rule)) != 0 ? matches<rule, at>(window) : nowhere())...);
}

template <rule_set rules, int at>
WENDLE_ALWAYS_INLINE zero_where any_matches(avx512_window window) {
  constexpr std::size_t shared = shared_start(rules);
  if constexpr (shared != no_rule_index && rules == pair_of(shared)) {
    return matches<shared, at>(window);
  } else {
    return any_matches<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
}

template <rule_set rules, int at, std::uint32_t ignored = 0>
WENDLE_ALWAYS_INLINE zero_where taken(avx512_window window);

// Where a rule taken a little before consumes the position, so that no
// rule of `pair` is taken there; the blocker groups marked in `ignored`
// left out.
template <rule_set pair, int at, std::uint32_t ignored, std::size_t... group>
WENDLE_ALWAYS_INLINE zero_where consumed(avx512_window window,
                                                      std::index_sequence<group...> /*groups*/) {
  constexpr const pair_blockers& blockers = blockers_of<pair>;
  return any_of<~std::uint64_t{ignored}>(((ignored >> group & 1U) != 0
                     ? nowhere()
                     : taken<blockers.groups[group].rules, at - static_cast<int>(blockers.groups[group].distance)>(
                           window))...);
}

// The rules before `rule` in its pair that can match where it does.
constexpr rule_set earlier_in_pair_matching_with(std::size_t rule) {
  rule_set found = 0;
  for (std::size_t earlier = 0; earlier < rule; ++earlier) {
    if ((pair_of(rule) & rule_bit(earlier)) != 0 && can_both_match(pass_rules[earlier], pass_rules[rule], 0)) {
      found |= rule_bit(earlier);
    }
  }
  return found;
}

// Where a rule matches and no rule before it in its pair does.
template <std::size_t rule, int at, std::size_t... earlier>
WENDLE_ALWAYS_INLINE zero_where first_in_pair(avx512_window window,
                                                           std::index_sequence<earlier...> /*before*/) {
  constexpr rule_set before = earlier_in_pair_matching_with(rule);
  if constexpr (before != 0) {
    return but_not(matches<rule, at>(window),
                   any_of<before>(((before & rule_bit(earlier)) != 0 ? matches<earlier, at>(window) : nowhere())...));
  } else {
    return matches<rule, at>(window);
  }
}

template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE zero_where any_first_in_pair(avx512_window window,
                                                               std::index_sequence<rule...> /*all*/) {
  return any_of<rules>(((rules & rule_bit(rule)) != 0 ? first_in_pair<rule, at>(window, std::make_index_sequence<rule>{})
                                                : nowhere())...);
}

// Where the pass takes one of `rules`, all of one pair.
template <rule_set rules, int at, std::uint32_t ignored>
WENDLE_ALWAYS_INLINE zero_where taken(avx512_window window) {
  constexpr rule_set pair = pair_of(first_of(rules));
  zero_where found;
  if constexpr (rules == pair) {
    found = any_matches<rules, at>(window);
  } else {
    found = any_first_in_pair<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
  constexpr std::uint32_t all_groups = (std::uint32_t{1} << blockers_of<pair>.count) - 1;
  if constexpr ((all_groups & ~ignored) != 0) {
    found = but_not(found, consumed<pair, at, ignored>(window, std::make_index_sequence<blockers_of<pair>.count>{}));
  }
  return found;
}

// Where one of the groups marked in `groups` is taken.
template <std::uint64_t groups, std::size_t... group>
WENDLE_ALWAYS_INLINE zero_where where_taken(avx512_window window,
                                                         std::index_sequence<group...> /*all*/) {
  return any_of<groups>(((groups >> group & 1U) != 0
                     ? taken<effect_groups.groups[group].rules, -static_cast<int>(effect_groups.groups[group].effect.offset),
                             effect_groups.groups[group].ignored>(window)
                     : nowhere())...);
}

template <std::uint64_t groups>
WENDLE_ALWAYS_INLINE zero_where where_taken(avx512_window window) {
  return where_taken<groups>(window, std::make_index_sequence<effect_groups.count>{});
}

inline constexpr std::uint64_t groups_that_drop = [] {
  std::uint64_t groups = 0;
  for (std::size_t g = 0; g < effect_groups.count; ++g) {
    groups |= effect_groups.groups[g].effect.drops ? std::uint64_t{1} << g : 0;
  }
  return groups;
}();

// Each lookup's table of changes by a byte's low four bits, once for each
// 16 bytes of a register: a byte shuffle looks up within its own 16.
struct alignas(64) wide_change_table {
  std::array<std::uint8_t, 64> by_low_bits{};
};

inline constexpr auto wide_change_tables = [] {
  std::array<wide_change_table, change_lookups.count> tables{};
  for (std::size_t lookup = 0; lookup < change_lookups.count; ++lookup) {
    for (std::size_t at = 0; at < 64; ++at) {
      tables[lookup].by_low_bits[at] = change_lookups.lookups[lookup].by_low_bits[at % 16];
    }
  }
  return tables;
}();

// The text's own bytes index the lookup's table: a byte shuffle reads only
// their low four bits; the positions where none of the lookup's groups is
// taken get zero.
template <std::size_t lookup>
WENDLE_ALWAYS_INLINE __m512i lookup_change(avx512_window window, __m512i text) {
  const __m512i table = _mm512_load_si512(wide_change_tables[lookup].by_low_bits.data());
  return _mm512_maskz_shuffle_epi8(positions(where_taken<change_lookups.lookups[lookup].groups>(window)), table, text);
}

// The text with every lookup's change made. As in the generic lanes, the
// lookups' changes are or-ed together before they are exclusive-ored into
// the text, so that a change two lookups both make at a byte is made once.
// The first lookup, the others or-ed, and the text meet in one three-input
// instruction.
static_assert(change_lookups.count >= 1, "some rule changes a byte it keeps");

template <std::size_t... later>
WENDLE_ALWAYS_INLINE __m512i changed(avx512_window window, __m512i text,
                                                   std::index_sequence<later...> /*lookups after the first*/) {
  __m512i later_changes = _mm512_setzero_si512();
  ((later_changes = _mm512_or_si512(later_changes, lookup_change<later + 1>(window, text))), ...);
  constexpr int first_xor_second_or_third = 0xf0 ^ (0xcc | 0xaa);
  return _mm512_ternarylogic_epi32(text, lookup_change<0>(window, text), later_changes, first_xor_second_or_third);
}

WENDLE_ALWAYS_INLINE __m512i changed(avx512_window window, __m512i text) {
  return changed(window, text, std::make_index_sequence<change_lookups.count - 1>{});
}

class avx512_lanes {
 public:
  static constexpr std::size_t width = 64;

  struct stride {
    __m512i out;
    position_mask kept;
    position_mask line_feeds;
  };

  // The bytes kept are those where no group that drops is taken, that is
  // where `drops` is not zero, and that lie before the end.
  WENDLE_ALWAYS_INLINE static stride work_out(const char* at, position_mask dropped) {
    const __m512i text = _mm512_loadu_si512(at);
    const zero_where drops = where_taken<groups_that_drop>(at);
    return {changed(at, text), _mm512_test_epi8_mask(drops, drops) & ~dropped,
            _mm512_cmpeq_epi8_mask(text, _mm512_set1_epi8('\n'))};
  }

  // Squeezed in a register, then stored whole: the compress that stores
  // only the kept bytes straight to memory ran about 8% slower on a Zen 5.
  WENDLE_ALWAYS_INLINE static char* write(const stride& done, char* to) {
    _mm512_storeu_si512(to, _mm512_maskz_compress_epi8(done.kept, done.out));
    return to + std::popcount(done.kept);
  }
};

}  // namespace wendle::detail
