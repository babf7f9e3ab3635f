// The block pass in lanes with 16-byte vectors, written once over the
// 16-byte primitives each instruction set gives, `vector128`
// (vector128_ssse3.hpp, vector128_neon.hpp, vector128_wasm.hpp): the same
// working out as the AVX2 lanes (avx2_lanes.hpp), derived in the same way
// from the rule table (lane_effects.hpp), on 32 positions a stride held
// as two vectors, so that a stride's masks are as wide as the AVX2 lanes'.
// Also the candidate pass on the same primitives, for a line or pieces in
// place, and for input as read when the squeeze table cannot be had.
// Included inside the kernel's target region, after its primitives.
#pragma once

#ifndef WENDLE_VECTOR128_PRIMITIVES
#error "lanes128.hpp is included after the vector128 primitives (vector128_*.hpp), inside their target region"
#endif

#include <cstddef>
#include <cstdint>
#include <utility>

#include "candidate_starts.hpp"
#include "inlining.hpp"
#include "lane_effects.hpp"
#include "lane_pass.hpp"
#include "rule_matcher.hpp"
#include "run_pass.hpp"
#include "squeeze_orders.hpp"

namespace wendle::detail {

// 32 positions as two vectors, the first sixteen in `low`.
struct lanes32 {
  vector128::vector low;
  vector128::vector high;
};

WENDLE_ALWAYS_INLINE lanes32 splat32(std::uint8_t byte) {
  const vector128::vector all = vector128::splat(byte);
  return {all, all};
}
WENDLE_ALWAYS_INLINE lanes32 zero32() { return {vector128::zero(), vector128::zero()}; }
WENDLE_ALWAYS_INLINE lanes32 load32(const char* at) {
  return {vector128::load(at), vector128::load(at + 16)};
}
WENDLE_ALWAYS_INLINE lanes32 equal32(lanes32 a, lanes32 b) {
  return {vector128::equal(a.low, b.low), vector128::equal(a.high, b.high)};
}
WENDLE_ALWAYS_INLINE lanes32 both32(lanes32 a, lanes32 b) {
  return {vector128::both(a.low, b.low), vector128::both(a.high, b.high)};
}
WENDLE_ALWAYS_INLINE lanes32 either32(lanes32 a, lanes32 b) {
  return {vector128::either(a.low, b.low), vector128::either(a.high, b.high)};
}
WENDLE_ALWAYS_INLINE lanes32 differ32(lanes32 a, lanes32 b) {
  return {vector128::differ(a.low, b.low), vector128::differ(a.high, b.high)};
}
WENDLE_ALWAYS_INLINE lanes32 but_not32(lanes32 a, lanes32 unless) {
  return {vector128::but_not(a.low, unless.low), vector128::but_not(a.high, unless.high)};
}
WENDLE_ALWAYS_INLINE std::uint32_t high_bits32(lanes32 bytes) {
  return vector128::high_bits(bytes.low, bytes.high);
}
WENDLE_ALWAYS_INLINE lanes32 look_up32(vector128::vector table, lanes32 index) {
  return {vector128::look_up(table, index.low), vector128::look_up(table, index.high)};
}

// The window: the 32 positions from `at`, with the bytes lanes_behind
// before and lanes_ahead after them.
using window128 = const char*;

template <int offset, unsigned char byte>
WENDLE_ALWAYS_INLINE lanes32 byte_is128(window128 at) {
  return equal32(load32(at + offset), splat32(byte));
}

// The folds below leave zeros in for what they leave out; or-ing them
// in costs nothing, for the compiler drops them.
template <typename... lanes>
WENDLE_ALWAYS_INLINE lanes32 all_of128(lanes32 first, lanes... rest) {
  ((first = both32(first, rest)), ...);
  return first;
}

template <typename... lanes>
WENDLE_ALWAYS_INLINE lanes32 any_of128(lanes... values) {
  lanes32 any = zero32();
  ((any = either32(any, values)), ...);
  return any;
}

template <std::size_t rule, int at, std::size_t... i>
WENDLE_ALWAYS_INLINE lanes32 matches128(window128 window, std::index_sequence<i...> /*bytes*/) {
  return all_of128(byte_is128<at + static_cast<int>(i), pattern_byte(pass_rules[rule], i)>(window)...);
}

template <std::size_t rule, int at>
WENDLE_ALWAYS_INLINE lanes32 matches128(window128 window) {
  return matches128<rule, at>(window, std::make_index_sequence<pass_rules[rule].length>{});
}

// Where some rule of `rules`, all of one pair, matches.
template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE lanes32 any_matches128(window128 window, std::index_sequence<rule...> /*all*/) {
  return any_of128(((rules & rule_bit(rule)) != 0 ? matches128<rule, at>(window) : zero32())...);
}

template <rule_set rules, int at>
WENDLE_ALWAYS_INLINE lanes32 any_matches128(window128 window) {
  constexpr std::size_t shared = shared_start(rules);
  if constexpr (shared != no_rule_index && rules == pair_of(shared)) {
    return matches128<shared, at>(window);
  } else {
    return any_matches128<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
}

template <rule_set rules, int at, std::uint32_t ignored = 0>
WENDLE_ALWAYS_INLINE lanes32 taken128(window128 window);

// Where a rule taken a little before consumes the position, so that no
// rule of `pair` is taken there; the blocker groups marked in `ignored`
// left out.
template <rule_set pair, int at, std::uint32_t ignored, std::size_t... group>
WENDLE_ALWAYS_INLINE lanes32 consumed128(window128 window, std::index_sequence<group...> /*groups*/) {
  constexpr const pair_blockers& blockers = blockers_of<pair>;
  return any_of128(((ignored >> group & 1U) != 0
                        ? zero32()
                        : taken128<blockers.groups[group].rules,
                                   at - static_cast<int>(blockers.groups[group].distance)>(window))...);
}

// Where a rule matches and no rule before it in its pair does.
template <std::size_t rule, int at, std::size_t... earlier>
WENDLE_ALWAYS_INLINE lanes32 first_in_pair128(window128 window,
                                                            std::index_sequence<earlier...> /*before*/) {
  constexpr rule_set pair = pair_of(rule);
  const lanes32 before = any_of128(((pair & rule_bit(earlier)) != 0 &&
                                            can_both_match(pass_rules[earlier], pass_rules[rule], 0)
                                        ? matches128<earlier, at>(window)
                                        : zero32())...);
  return but_not32(matches128<rule, at>(window), before);
}

template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE lanes32 any_first_in_pair128(window128 window,
                                                                std::index_sequence<rule...> /*all*/) {
  return any_of128(((rules & rule_bit(rule)) != 0
                        ? first_in_pair128<rule, at>(window, std::make_index_sequence<rule>{})
                        : zero32())...);
}

// Where the pass takes one of `rules`, all of one pair.
template <rule_set rules, int at, std::uint32_t ignored>
WENDLE_ALWAYS_INLINE lanes32 taken128(window128 window) {
  constexpr rule_set pair = pair_of(first_of(rules));
  lanes32 found = zero32();  // overwritten below; the compiler drops it
  if constexpr (rules == pair) {
    found = any_matches128<rules, at>(window);
  } else {
    found = any_first_in_pair128<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
  constexpr std::uint32_t all_groups = (std::uint32_t{1} << blockers_of<pair>.count) - 1;
  if constexpr ((all_groups & ~ignored) != 0) {
    found = but_not32(found,
                      consumed128<pair, at, ignored>(window, std::make_index_sequence<blockers_of<pair>.count>{}));
  }
  return found;
}

// Where one of the groups marked in `groups` is taken.
template <std::uint64_t groups, std::size_t... group>
WENDLE_ALWAYS_INLINE lanes32 where_taken128(window128 window, std::index_sequence<group...> /*all*/) {
  return any_of128(((groups >> group & 1U) != 0
                        ? taken128<effect_groups.groups[group].rules,
                                   -static_cast<int>(effect_groups.groups[group].effect.offset),
                                   effect_groups.groups[group].ignored>(window)
                        : zero32())...);
}

inline constexpr std::uint64_t dropping_groups128 = [] {
  std::uint64_t groups = 0;
  for (std::size_t g = 0; g < effect_groups.count; ++g) {
    groups |= effect_groups.groups[g].effect.drops ? std::uint64_t{1} << g : 0;
  }
  return groups;
}();

struct lane_edits128 {
  lanes32 change;
  lanes32 drops;
};

// The text's own bytes index the layer's table by their low four bits.
template <std::size_t layer>
WENDLE_ALWAYS_INLINE lanes32 layer_change128(window128 window, lanes32 text) {
  constexpr const change_layer& changes = change_layers.layers[layer];
  return both32(where_taken128<changes.groups>(window, std::make_index_sequence<effect_groups.count>{}),
                look_up32(vector128::load(changes.by_low_bits.data()), text));
}

// Each layer's changes are looked up once, where any of its groups is taken.
template <std::size_t... layer>
WENDLE_ALWAYS_INLINE lane_edits128 edits_of128(window128 window, lanes32 text,
                                                             std::index_sequence<layer...> /*layers*/) {
  return {any_of128(layer_change128<layer>(window, text)...),
          where_taken128<dropping_groups128>(window, std::make_index_sequence<effect_groups.count>{})};
}

class lanes128 {
 public:
  static constexpr std::size_t width = 32;

  explicit lanes128(const squeeze_order_table& orders) : orders_(orders) {}

  struct stride {
    lanes32 out;
    std::uint32_t drops;
    std::uint32_t line_feeds;
  };

  WENDLE_ALWAYS_INLINE static stride work_out(const char* at, std::uint32_t dropped) {
    const lanes32 text = load32(at);
    const lane_edits128 edits = edits_of128(at, text, std::make_index_sequence<change_layers.count>{});
    return {differ32(text, edits.change), high_bits32(edits.drops) | dropped,
            high_bits32(equal32(text, splat32('\n')))};
  }

  WENDLE_ALWAYS_INLINE char* write(const stride& done, char* to) const {
    to = squeeze(done.out.low, done.drops & 0xffffU, to);
    return squeeze(done.out.high, done.drops >> 16U, to);
  }

 private:
  // Writes the 16 bytes of `bytes` but those set in `dropped` at `to`,
  // and up to 16 bytes more past them.
  WENDLE_ALWAYS_INLINE char* squeeze(vector128::vector bytes, unsigned dropped, char* to) const {
    vector128::store(to, vector128::shuffle(bytes, vector128::load(orders_[dropped].from.data())));
    return to + 16 - vector128::count_ones(dropped);
  }

  const squeeze_order_table& orders_;
};

// The candidate pass: each byte's class looked up by its two halves.
WENDLE_ALWAYS_INLINE lanes32 classify128(lanes32 bytes, const class_tables& tables) {
  const lanes32 high = {vector128::high_halves(bytes.low), vector128::high_halves(bytes.high)};
  return both32(look_up32(vector128::load(tables.low.data()), bytes),
                look_up32(vector128::load(tables.high.data()), high));
}

struct scanner128 {
  static constexpr std::size_t width = 32;
  using matcher = plain_matcher;

  // Not forced inline: the pass it is called from (run_pass.hpp) is
  // compiled outside the target region, and a function of the region
  // cannot be forced into one outside it.
  inline static scan_masks<std::uint32_t> scan(const char* at) {
    const lanes32 first = load32(at);
    const lanes32 shared = both32(both32(classify128(first, first_class), classify128(load32(at + 1), second_class)),
                                  classify128(load32(at + 2), third_class));
    return {~high_bits32(equal32(shared, zero32())), high_bits32(equal32(first, splat32('\n')))};
  }
};

}  // namespace wendle::detail
