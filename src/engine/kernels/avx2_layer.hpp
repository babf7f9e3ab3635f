// The block pass in lanes, with AVX2: 32 positions a stride, each
// rule's matches tested on bytes loaded at the offsets its pattern needs,
// in every lane at once; the changes the rules taken make
// (lane_effects.hpp) looked up a layer at a time and made by exclusive or;
// the dropped bytes squeezed out with a shuffle (squeeze_orders.hpp).
#pragma once

#ifndef WENDLE_TARGET_REGION_AVX2
#error "avx2_lanes.hpp is included inside the AVX2 target region (target_avx2_begin.hpp)"
#endif

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "inlining.hpp"
#include "lane_effects.hpp"
#include "lane_pass.hpp"
#include "squeeze_orders.hpp"

namespace wendle::detail {

// The window: the 32 positions from `at`, with the bytes lanes_behind
// before and lanes_ahead after them.
using avx2_window = const char*;

template <int offset, unsigned char byte>
WENDLE_ALWAYS_INLINE __m256i byte_is(avx2_window at) {
  return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + offset)),
                           _mm256_set1_epi8(static_cast<char>(byte)));
}

// The folds below leave zeros in for what they leave out; or-ing them
// in costs nothing, for the compiler drops them.
template <typename... lanes>
WENDLE_ALWAYS_INLINE __m256i all_of(__m256i first, lanes... rest) {
  ((first = _mm256_and_si256(first, rest)), ...);
  return first;
}

template <typename... lanes>
WENDLE_ALWAYS_INLINE __m256i any_of(lanes... values) {
  __m256i any = _mm256_setzero_si256();
  ((any = _mm256_or_si256(any, values)), ...);
  return any;
}

template <std::size_t rule, int at, std::size_t... i>
WENDLE_ALWAYS_INLINE __m256i matches(avx2_window window, std::index_sequence<i...> /*bytes*/) {
  return all_of(byte_is<at + static_cast<int>(i), pattern_byte(pass_rules[rule], i)>(window)...);
}

template <std::size_t rule, int at>
WENDLE_ALWAYS_INLINE __m256i matches(avx2_window window) {
  return matches<rule, at>(window, std::make_index_sequence<pass_rules[rule].length>{});
}

// Where some rule of `rules`, all of one pair, matches.
template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE __m256i any_matches(avx2_window window, std::index_sequence<rule...> /*all*/) {
  return any_of(
      ((rules & rule_bit(rule)) != 0 ? matches<rule, at>(window) : _mm256_setzero_si256())...);
}

template <rule_set rules, int at>
WENDLE_ALWAYS_INLINE __m256i any_matches(avx2_window window) {
  constexpr std::size_t shared = shared_start(rules);
  if constexpr (shared != no_rule_index && rules == pair_of(shared)) {
    return matches<shared, at>(window);
  } else {
    return any_matches<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
}

template <rule_set rules, int at, std::uint32_t ignored = 0>
WENDLE_ALWAYS_INLINE __m256i taken(avx2_window window);

// Where a rule taken a little before consumes the position, so that no
// rule of `pair` is taken there; the blocker groups marked in `ignored`
// left out.
template <rule_set pair, int at, std::uint32_t ignored, std::size_t... group>
WENDLE_ALWAYS_INLINE __m256i consumed(avx2_window window, std::index_sequence<group...> /*groups*/) {
  constexpr const pair_blockers& blockers = blockers_of<pair>;
  return any_of(
      ((ignored >> group & 1U) != 0
           ? _mm256_setzero_si256()
           : taken<blockers.groups[group].rules, at - static_cast<int>(blockers.groups[group].distance)>(window))...);
}

// Where a rule matches and no rule before it in its pair does.
template <std::size_t rule, int at, std::size_t... earlier>
WENDLE_ALWAYS_INLINE __m256i first_in_pair(avx2_window window,
                                                       std::index_sequence<earlier...> /*before*/) {
  constexpr rule_set pair = pair_of(rule);
  const __m256i before = any_of(
      ((pair & rule_bit(earlier)) != 0 && can_both_match(pass_rules[earlier], pass_rules[rule], 0)
           ? matches<earlier, at>(window)
           : _mm256_setzero_si256())...);
  return _mm256_andnot_si256(before, matches<rule, at>(window));
}

template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE __m256i any_first_in_pair(avx2_window window,
                                                           std::index_sequence<rule...> /*all*/) {
  return any_of(((rules & rule_bit(rule)) != 0
                     ? first_in_pair<rule, at>(window, std::make_index_sequence<rule>{})
                     : _mm256_setzero_si256())...);
}

// Where the pass takes one of `rules`, all of one pair.
template <rule_set rules, int at, std::uint32_t ignored>
WENDLE_ALWAYS_INLINE __m256i taken(avx2_window window) {
  constexpr rule_set pair = pair_of(first_of(rules));
  __m256i found;
  if constexpr (rules == pair) {
    found = any_matches<rules, at>(window);
  } else {
    found = any_first_in_pair<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
  constexpr std::uint32_t all_groups = (std::uint32_t{1} << blockers_of<pair>.count) - 1;
  if constexpr ((all_groups & ~ignored) != 0) {
    found = _mm256_andnot_si256(
        consumed<pair, at, ignored>(window, std::make_index_sequence<blockers_of<pair>.count>{}), found);
  }
  return found;
}

// Where one of the groups marked in `groups` is taken.
template <std::uint64_t groups, std::size_t... group>
WENDLE_ALWAYS_INLINE __m256i where_taken(avx2_window window, std::index_sequence<group...> /*all*/) {
  return any_of(((groups >> group & 1U) != 0
                     ? taken<effect_groups.groups[group].rules,
                             -static_cast<int>(effect_groups.groups[group].effect.offset),
                             effect_groups.groups[group].ignored>(window)
                     : _mm256_setzero_si256())...);
}

inline constexpr std::uint64_t dropping_groups = [] {
  std::uint64_t groups = 0;
  for (std::size_t g = 0; g < effect_groups.count; ++g) {
    groups |= effect_groups.groups[g].effect.drops ? std::uint64_t{1} << g : 0;
  }
  return groups;
}();

struct lane_edits {
  __m256i change;
  __m256i drops;
};

// The text's own bytes index the layer's table: a byte shuffle reads only
// their low four bits, and gives zero for a byte with the high bit set,
// where no group is taken anyway.
template <std::size_t layer>
WENDLE_ALWAYS_INLINE __m256i layer_change(avx2_window window, __m256i text) {
  constexpr const change_layer& changes = change_layers.layers[layer];
  const __m256i table = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(changes.by_low_bits.data())));
  return _mm256_and_si256(where_taken<changes.groups>(window, std::make_index_sequence<effect_groups.count>{}),
                          _mm256_shuffle_epi8(table, text));
}

// Each layer's changes are looked up once, where any of its groups is taken.
template <std::size_t... layer>
WENDLE_ALWAYS_INLINE lane_edits edits_of(avx2_window window, __m256i text,
                                                     std::index_sequence<layer...> /*layers*/) {
  return {any_of(layer_change<layer>(window, text)...),
          where_taken<dropping_groups>(window, std::make_index_sequence<effect_groups.count>{})};
}

class avx2_lanes {
 public:
  static constexpr std::size_t width = 32;

  explicit avx2_lanes(const squeeze_order_table& orders) : orders_(orders) {}

  struct stride {
    __m256i out;
    std::uint32_t drops;
    std::uint32_t line_feeds;
  };

  WENDLE_ALWAYS_INLINE static stride work_out(const char* at, std::uint32_t dropped) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const lane_edits edits = edits_of(at, text, std::make_index_sequence<change_layers.count>{});
    const auto drops = static_cast<std::uint32_t>(_mm256_movemask_epi8(edits.drops)) | dropped;
    const auto line_feeds =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(text, _mm256_set1_epi8('\n'))));
    return {_mm256_xor_si256(text, edits.change), drops, line_feeds};
  }

  WENDLE_ALWAYS_INLINE char* write(const stride& done, char* to) const {
    to = squeeze(_mm256_castsi256_si128(done.out), done.drops & 0xffffU, to);
    return squeeze(_mm256_extracti128_si256(done.out, 1), done.drops >> 16U, to);
  }

 private:
  // Writes the 16 bytes of `bytes` but those set in `dropped` at `to`,
  // and up to 16 bytes more past them.
  WENDLE_ALWAYS_INLINE char* squeeze(__m128i bytes, unsigned dropped, char* to) const {
    const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i*>(orders_[dropped].from.data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(bytes, order));
    return to + 16 - _mm_popcnt_u32(dropped);
  }

  const squeeze_order_table& orders_;
};

}  // namespace wendle::detail
