// The block pass in lanes with 16-byte vectors, written once over the
// 16-byte primitives each instruction set gives, `vector128`
// (vector128_ssse3.hpp, vector128_neon.hpp, vector128_wasm.hpp): the same
// working out as the AVX2 lanes (avx2_lanes.hpp), derived in the same way
// from the rule table (lane_effects.hpp), on a stride of one or two
// vectors, as the primitives choose (stride_vectors).
// Also the candidate pass on the same primitives, for a line or pieces in
// place, and for input as read when the squeeze table cannot be had.
// Included inside the kernel's target region, after its primitives.
#pragma once

#ifndef WENDLE_VECTOR128_PRIMITIVES
#error "lanes128.hpp is included after the vector128 primitives (vector128_*.hpp), inside their target region"
#endif

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "candidate_starts.hpp"
#include "inlining.hpp"
#include "lane_effects.hpp"
#include "lane_pass.hpp"
#include "rule_matcher.hpp"
#include "run_pass.hpp"
#include "squeeze_orders.hpp"

namespace wendle::detail {

// A byte for each position of a stride: vector128::stride_vectors
// vectors of sixteen, the first positions in the first.
inline constexpr std::size_t stride_vectors = vector128::stride_vectors;
static_assert(stride_vectors == 1 || stride_vectors == 2, "a stride is one vector or two");
inline constexpr std::size_t stride_width = 16 * stride_vectors;
// A bit for each position of a stride, the first lowest.
using stride_mask = std::conditional_t<stride_vectors == 1, std::uint16_t, std::uint32_t>;

struct lane_bytes {
  // A plain array: GCC drops the vector type's attributes in std::array's
  // template argument, and warns that it does.
  vector128::vector part[stride_vectors];  // NOLINT(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
};

using vector_parts = std::make_index_sequence<stride_vectors>;
using vector_operation = vector128::vector (*)(vector128::vector, vector128::vector);

template <vector_operation operation, std::size_t... i>
WENDLE_ALWAYS_INLINE lane_bytes each_part(lane_bytes a, lane_bytes b, std::index_sequence<i...> /*parts*/) {
  return {{operation(a.part[i], b.part[i])...}};
}

template <std::size_t... i>
WENDLE_ALWAYS_INLINE lane_bytes in_every_part(vector128::vector bytes, std::index_sequence<i...> /*parts*/) {
  return {{(static_cast<void>(i), bytes)...}};
}

template <std::size_t... i>
WENDLE_ALWAYS_INLINE lane_bytes load_parts(const char* at, std::index_sequence<i...> /*parts*/) {
  return {{vector128::load(at + 16 * i)...}};
}

template <std::size_t... i>
WENDLE_ALWAYS_INLINE lane_bytes high_halves_parts(lane_bytes bytes, std::index_sequence<i...> /*parts*/) {
  return {{vector128::high_halves(bytes.part[i])...}};
}

// The primitives' high_bits takes each vector of the stride.
template <std::size_t... i>
WENDLE_ALWAYS_INLINE stride_mask high_bits_parts(lane_bytes bytes, std::index_sequence<i...> /*parts*/) {
  return vector128::high_bits(bytes.part[i]...);
}

template <std::size_t... i>
WENDLE_ALWAYS_INLINE lane_bytes look_up_parts(vector128::vector table, lane_bytes index,
                                              std::index_sequence<i...> /*parts*/) {
  return {{vector128::look_up(table, index.part[i])...}};
}

WENDLE_ALWAYS_INLINE lane_bytes splat_lanes(std::uint8_t byte) {
  return in_every_part(vector128::splat(byte), vector_parts{});
}
WENDLE_ALWAYS_INLINE lane_bytes zero_lanes() { return in_every_part(vector128::zero(), vector_parts{}); }
WENDLE_ALWAYS_INLINE lane_bytes load_lanes(const char* at) { return load_parts(at, vector_parts{}); }
WENDLE_ALWAYS_INLINE lane_bytes equal_lanes(lane_bytes a, lane_bytes b) {
  return each_part<vector128::equal>(a, b, vector_parts{});
}
WENDLE_ALWAYS_INLINE lane_bytes both_lanes(lane_bytes a, lane_bytes b) {
  return each_part<vector128::both>(a, b, vector_parts{});
}
WENDLE_ALWAYS_INLINE lane_bytes either_lanes(lane_bytes a, lane_bytes b) {
  return each_part<vector128::either>(a, b, vector_parts{});
}
WENDLE_ALWAYS_INLINE lane_bytes either_mask_lanes(lane_bytes a, lane_bytes b) {
  return each_part<vector128::either_mask>(a, b, vector_parts{});
}
WENDLE_ALWAYS_INLINE lane_bytes differ_lanes(lane_bytes a, lane_bytes b) {
  return each_part<vector128::differ>(a, b, vector_parts{});
}
WENDLE_ALWAYS_INLINE lane_bytes but_not_lanes(lane_bytes a, lane_bytes unless) {
  return each_part<vector128::but_not>(a, unless, vector_parts{});
}
WENDLE_ALWAYS_INLINE stride_mask high_bits_lanes(lane_bytes bytes) {
  return high_bits_parts(bytes, vector_parts{});
}
WENDLE_ALWAYS_INLINE lane_bytes high_halves_lanes(lane_bytes bytes) {
  return high_halves_parts(bytes, vector_parts{});
}
WENDLE_ALWAYS_INLINE lane_bytes look_up_lanes(vector128::vector table, lane_bytes index) {
  return look_up_parts(table, index, vector_parts{});
}

// The window: the positions of a stride from `at`, with the bytes lanes_behind
// before and lanes_ahead after them.
using window128 = const char*;

template <int offset, unsigned char byte>
WENDLE_ALWAYS_INLINE lane_bytes byte_is128(window128 at) {
  return equal_lanes(load_lanes(at + offset), splat_lanes(byte));
}

template <typename... lanes>
WENDLE_ALWAYS_INLINE lane_bytes all_of128(lane_bytes first, lanes... rest) {
  ((first = both_lanes(first, rest)), ...);
  return first;
}

// A mask left out of a fold: a rule not in the set, a group ignored. It is
// its own type, not a zero vector, because the compiler does not drop every
// zero it is handed: for SIMD128 it keeps a maximum or a saturating
// subtraction with zero, and even rewrites one into a compare and a select.
struct no_lanes {};

WENDLE_ALWAYS_INLINE lane_bytes either_mask_lanes(lane_bytes a, no_lanes /*none*/) { return a; }
WENDLE_ALWAYS_INLINE lane_bytes either_mask_lanes(no_lanes /*none*/, lane_bytes b) { return b; }
WENDLE_ALWAYS_INLINE no_lanes either_mask_lanes(no_lanes /*none*/, no_lanes /*none*/) { return {}; }
WENDLE_ALWAYS_INLINE lane_bytes but_not_lanes(lane_bytes a, no_lanes /*none*/) { return a; }

template <typename mask>
struct mask_union {
  mask value;
};

template <typename a, typename b>
WENDLE_ALWAYS_INLINE auto operator|(mask_union<a> left, mask_union<b> right) {
  return mask_union<decltype(either_mask_lanes(left.value, right.value))>{either_mask_lanes(left.value, right.value)};
}

// Where any of the masks is set; no_lanes where every one is left out.
template <typename... lanes>
WENDLE_ALWAYS_INLINE auto any_of128(lanes... values) {
  return (mask_union<no_lanes>{} | ... | mask_union<lanes>{values}).value;
}

// The bytes of all the values or-ed together; they need not be masks.
template <typename... lanes>
WENDLE_ALWAYS_INLINE lane_bytes merged128(lanes... values) {
  lane_bytes merged = zero_lanes();
  ((merged = either_lanes(merged, values)), ...);
  return merged;
}

template <std::size_t rule, int at, std::size_t... i>
WENDLE_ALWAYS_INLINE lane_bytes matches128(window128 window, std::index_sequence<i...> /*bytes*/) {
  return all_of128(byte_is128<at + static_cast<int>(i), pattern_byte(pass_rules[rule], i)>(window)...);
}

template <std::size_t rule, int at>
WENDLE_ALWAYS_INLINE lane_bytes matches128(window128 window) {
  return matches128<rule, at>(window, std::make_index_sequence<pass_rules[rule].length>{});
}

template <bool kept, std::size_t rule, int at>
WENDLE_ALWAYS_INLINE auto matches_if128(window128 window) {
  if constexpr (kept) {
    return matches128<rule, at>(window);
  } else {
    return no_lanes{};
  }
}

// Where some rule of `rules`, all of one pair, matches.
template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE lane_bytes any_matches128(window128 window, std::index_sequence<rule...> /*all*/) {
  return any_of128(matches_if128<(rules & rule_bit(rule)) != 0, rule, at>(window)...);
}

template <rule_set rules, int at>
WENDLE_ALWAYS_INLINE lane_bytes any_matches128(window128 window) {
  constexpr std::size_t shared = shared_start(rules);
  if constexpr (shared != no_rule_index && rules == pair_of(shared)) {
    return matches128<shared, at>(window);
  } else {
    return any_matches128<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
}

template <rule_set rules, int at, std::uint32_t ignored = 0>
WENDLE_ALWAYS_INLINE lane_bytes taken128(window128 window);

template <bool kept, rule_set rules, int at, std::uint32_t ignored = 0>
WENDLE_ALWAYS_INLINE auto taken_if128(window128 window) {
  if constexpr (kept) {
    return taken128<rules, at, ignored>(window);
  } else {
    return no_lanes{};
  }
}

// Where a rule taken a little before consumes the position, so that no
// rule of `pair` is taken there; the blocker groups marked in `ignored`
// left out.
template <rule_set pair, int at, std::uint32_t ignored, std::size_t... group>
WENDLE_ALWAYS_INLINE lane_bytes consumed128(window128 window, std::index_sequence<group...> /*groups*/) {
  constexpr const pair_blockers& blockers = blockers_of<pair>;
  return any_of128(taken_if128<(ignored >> group & 1U) == 0, blockers.groups[group].rules,
                               at - static_cast<int>(blockers.groups[group].distance)>(window)...);
}

// Where a rule matches and no rule before it in its pair does.
template <std::size_t rule, int at, std::size_t... earlier>
WENDLE_ALWAYS_INLINE lane_bytes first_in_pair128(window128 window,
                                                            std::index_sequence<earlier...> /*before*/) {
  constexpr rule_set pair = pair_of(rule);
  const auto before = any_of128(
      matches_if128<(pair & rule_bit(earlier)) != 0 && can_both_match(pass_rules[earlier], pass_rules[rule], 0),
                    earlier, at>(window)...);
  return but_not_lanes(matches128<rule, at>(window), before);
}

template <bool kept, std::size_t rule, int at>
WENDLE_ALWAYS_INLINE auto first_in_pair_if128(window128 window) {
  if constexpr (kept) {
    return first_in_pair128<rule, at>(window, std::make_index_sequence<rule>{});
  } else {
    return no_lanes{};
  }
}

template <rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE lane_bytes any_first_in_pair128(window128 window,
                                                                std::index_sequence<rule...> /*all*/) {
  return any_of128(first_in_pair_if128<(rules & rule_bit(rule)) != 0, rule, at>(window)...);
}

// Where the pass takes one of `rules`, all of one pair.
template <rule_set rules, int at, std::uint32_t ignored>
WENDLE_ALWAYS_INLINE lane_bytes taken128(window128 window) {
  constexpr rule_set pair = pair_of(first_of(rules));
  lane_bytes found = zero_lanes();  // overwritten below; the compiler drops it
  if constexpr (rules == pair) {
    found = any_matches128<rules, at>(window);
  } else {
    found = any_first_in_pair128<rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
  constexpr std::uint32_t all_groups = (std::uint32_t{1} << blockers_of<pair>.count) - 1;
  if constexpr ((all_groups & ~ignored) != 0) {
    found = but_not_lanes(found,
                      consumed128<pair, at, ignored>(window, std::make_index_sequence<blockers_of<pair>.count>{}));
  }
  return found;
}

// Where one of the groups marked in `groups` is taken.
template <std::uint64_t groups, std::size_t... group>
WENDLE_ALWAYS_INLINE lane_bytes where_taken128(window128 window, std::index_sequence<group...> /*all*/) {
  return any_of128(taken_if128<(groups >> group & 1U) != 0, effect_groups.groups[group].rules,
                               -static_cast<int>(effect_groups.groups[group].effect.offset),
                               effect_groups.groups[group].ignored>(window)...);
}

inline constexpr std::uint64_t dropping_groups128 = [] {
  std::uint64_t groups = 0;
  for (std::size_t g = 0; g < effect_groups.count; ++g) {
    groups |= effect_groups.groups[g].effect.drops ? std::uint64_t{1} << g : 0;
  }
  return groups;
}();

struct lane_edits128 {
  lane_bytes change;
  lane_bytes drops;
};

// The text's own bytes index the layer's table by their low four bits.
template <std::size_t layer>
WENDLE_ALWAYS_INLINE lane_bytes layer_change128(window128 window, lane_bytes text) {
  constexpr const change_layer& changes = change_layers.layers[layer];
  return both_lanes(where_taken128<changes.groups>(window, std::make_index_sequence<effect_groups.count>{}),
                look_up_lanes(vector128::load(changes.by_low_bits.data()), text));
}

// Each layer's changes are looked up once, where any of its groups is taken.
template <std::size_t... layer>
WENDLE_ALWAYS_INLINE lane_edits128 edits_of128(window128 window, lane_bytes text,
                                                             std::index_sequence<layer...> /*layers*/) {
  return {merged128(layer_change128<layer>(window, text)...),
          where_taken128<dropping_groups128>(window, std::make_index_sequence<effect_groups.count>{})};
}

class lanes128 {
 public:
  static constexpr std::size_t width = stride_width;

  explicit lanes128(const squeeze_order_table& orders) : orders_(orders) {}

  struct stride {
    lane_bytes out;
    stride_mask drops;
    stride_mask line_feeds;
  };

  WENDLE_ALWAYS_INLINE static stride work_out(const char* at, stride_mask dropped) {
    const lane_bytes text = load_lanes(at);
    const lane_edits128 edits = edits_of128(at, text, std::make_index_sequence<change_layers.count>{});
    return {differ_lanes(text, edits.change), static_cast<stride_mask>(high_bits_lanes(edits.drops) | dropped),
            high_bits_lanes(equal_lanes(text, splat_lanes('\n')))};
  }

  WENDLE_ALWAYS_INLINE char* write(const stride& done, char* to) const {
    return write_parts(done, to, vector_parts{});
  }

 private:
  template <std::size_t... i>
  WENDLE_ALWAYS_INLINE char* write_parts(const stride& done, char* to, std::index_sequence<i...> /*parts*/) const {
    ((to = squeeze(done.out.part[i], (unsigned{done.drops} >> (16U * i)) & 0xffffU, to)), ...);
    return to;
  }

  // Writes the 16 bytes of `bytes` but those set in `dropped` at `to`,
  // and up to 16 bytes more past them.
  WENDLE_ALWAYS_INLINE char* squeeze(vector128::vector bytes, unsigned dropped, char* to) const {
    vector128::store(to, vector128::shuffle(bytes, vector128::load(orders_[dropped].from.data())));
    return to + 16 - vector128::count_ones(dropped);
  }

  const squeeze_order_table& orders_;
};

// The candidate pass: each byte's class looked up by its two halves.
WENDLE_ALWAYS_INLINE lane_bytes classify128(lane_bytes bytes, const class_tables& tables) {
  const lane_bytes high = high_halves_lanes(bytes);
  return both_lanes(look_up_lanes(vector128::load(tables.low.data()), bytes),
                    look_up_lanes(vector128::load(tables.high.data()), high));
}

struct scanner128 {
  static constexpr std::size_t width = stride_width;
  using matcher = plain_matcher;

  // Not forced inline: the pass it is called from (run_pass.hpp) is
  // compiled outside the target region, and a function of the region
  // cannot be forced into one outside it.
  inline static scan_masks<stride_mask> scan(const char* at) {
    const lane_bytes first = load_lanes(at);
    const lane_bytes shared =
        both_lanes(both_lanes(classify128(first, first_class), classify128(load_lanes(at + 1), second_class)),
                   classify128(load_lanes(at + 2), third_class));
    return {static_cast<stride_mask>(~high_bits_lanes(equal_lanes(shared, zero_lanes()))),
            high_bits_lanes(equal_lanes(first, splat_lanes('\n')))};
  }
};

}  // namespace wendle::detail
