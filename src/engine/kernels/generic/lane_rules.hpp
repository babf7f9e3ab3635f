// The rules as the lanes work them out, every position of a stride at
// once: where a rule matches, where the pass takes it, and where a group
// is taken. Written once, over an instruction set's layer, which says how
// a condition is held and combined (see lanes.hpp for all a layer gives):
//   condition: what holds, or not, at each position of a stride;
//   load(at): the stride's bytes from `at`;
//   equals(bytes, byte): where the bytes are `byte`;
//   all(a, b), any(a, b): where both hold, where either does;
//   but_not(a, b): where `a` holds and `b` does not.
// A window is where a stride starts, with lanes_behind bytes before it
// and lanes_ahead bytes past it to read (lane_window.hpp).
#pragma once

#ifndef WENDLE_TARGET_REGION
#error "generic/lane_rules.hpp is included inside a kernel's target region"
#endif

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "blocker_groups.hpp"
#include "effect_groups.hpp"
#include "inlining.hpp"
#include "pass_rules.hpp"
#include "rule_overlaps.hpp"
#include "rule_pairs.hpp"

namespace wendle::detail::WENDLE_TARGET_REGION {

// A term left out of a fold: a rule not in the set, a group ignored. It
// is a type of its own, not a vector of zeros or of all ones, so that no
// fold is handed a term for the compiler to drop: g++ keeps a minimum
// with all ones, and for SIMD128 clang keeps a maximum or a saturating
// subtraction with zero, and even rewrites one into a compare and a select.
struct no_lanes {};

// A fold's term, combined with the next by `combine`; a left-out term
// leaves the other as it is.
template <typename combine, typename held>
struct fold_term {
  held value;
};

template <typename combine, typename left, typename right>
WENDLE_ALWAYS_INLINE auto operator|(fold_term<combine, left> a, fold_term<combine, right> b) {
  if constexpr (std::is_same_v<left, no_lanes>) {
    return b;
  } else if constexpr (std::is_same_v<right, no_lanes>) {
    return a;
  } else {
    return fold_term<combine, left>{combine::of(a.value, b.value)};
  }
}

// The terms combined from the first to the last; no_lanes if every one is
// left out.
template <typename combine, typename... terms>
WENDLE_ALWAYS_INLINE auto fold(terms... values) {
  return (fold_term<combine, no_lanes>{} | ... | fold_term<combine, terms>{values}).value;
}

template <typename layer>
struct either_condition {
  WENDLE_ALWAYS_INLINE static typename layer::condition of(typename layer::condition a,
                                                           typename layer::condition b) {
    return layer::any(a, b);
  }
};

// Where any of the conditions holds.
template <typename layer, typename... conditions>
WENDLE_ALWAYS_INLINE auto any_of(conditions... values) {
  return fold<either_condition<layer>>(values...);
}

template <typename layer>
WENDLE_ALWAYS_INLINE typename layer::condition but_not(typename layer::condition found,
                                                       typename layer::condition excluded) {
  return layer::but_not(found, excluded);
}

template <typename layer>
WENDLE_ALWAYS_INLINE typename layer::condition but_not(typename layer::condition found, no_lanes /*excluded*/) {
  return found;
}

template <typename layer, typename... conditions>
WENDLE_ALWAYS_INLINE typename layer::condition all_of(typename layer::condition first, conditions... rest) {
  ((first = layer::all(first, rest)), ...);
  return first;
}

template <typename layer, int offset, unsigned char byte>
WENDLE_ALWAYS_INLINE typename layer::condition byte_is(const char* window) {
  return layer::equals(layer::load(window + offset), byte);
}

template <typename layer, std::size_t rule, int at, std::size_t... i>
WENDLE_ALWAYS_INLINE typename layer::condition matches(const char* window, std::index_sequence<i...> /*bytes*/) {
  return all_of<layer>(byte_is<layer, at + static_cast<int>(i), pattern_byte(pass_rules[rule], i)>(window)...);
}

template <typename layer, std::size_t rule, int at>
WENDLE_ALWAYS_INLINE typename layer::condition matches(const char* window) {
  return matches<layer, rule, at>(window, std::make_index_sequence<pass_rules[rule].length>{});
}

template <typename layer, bool kept, std::size_t rule, int at>
WENDLE_ALWAYS_INLINE auto matches_if(const char* window) {
  if constexpr (kept) {
    return matches<layer, rule, at>(window);
  } else {
    return no_lanes{};
  }
}

// Where some rule of `rules`, all of one pair, matches.
template <typename layer, rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE typename layer::condition any_matches(const char* window, std::index_sequence<rule...> /*all*/) {
  return any_of<layer>(matches_if<layer, (rules & rule_bit(rule)) != 0, rule, at>(window)...);
}

template <typename layer, rule_set rules, int at>
WENDLE_ALWAYS_INLINE typename layer::condition any_matches(const char* window) {
  constexpr std::size_t shared = shared_start(rules);
  if constexpr (shared != no_rule_index && rules == pair_of(shared)) {
    return matches<layer, shared, at>(window);
  } else {
    return any_matches<layer, rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
}

template <typename layer, rule_set rules, int at, std::uint32_t ignored = 0>
WENDLE_ALWAYS_INLINE typename layer::condition taken(const char* window);

template <typename layer, bool kept, rule_set rules, int at, std::uint32_t ignored = 0>
WENDLE_ALWAYS_INLINE auto taken_if(const char* window) {
  if constexpr (kept) {
    return taken<layer, rules, at, ignored>(window);
  } else {
    return no_lanes{};
  }
}

// Where a rule taken a little before consumes the position, so that no
// rule of `pair` is taken there; the blocker groups marked in `ignored`
// left out; no_lanes if it has none, or all are ignored.
template <typename layer, rule_set pair, int at, std::uint32_t ignored, std::size_t... group>
WENDLE_ALWAYS_INLINE auto consumed([[maybe_unused]] const char* window, std::index_sequence<group...> /*groups*/) {
  constexpr const pair_blockers& blockers = blockers_of<pair>;
  return any_of<layer>(taken_if<layer, (ignored >> group & 1U) == 0, blockers.groups[group].rules,
                                at - static_cast<int>(blockers.groups[group].distance)>(window)...);
}

// Where a rule matches and no rule before it in its pair does.
template <typename layer, std::size_t rule, int at, std::size_t... earlier>
WENDLE_ALWAYS_INLINE typename layer::condition first_in_pair(const char* window,
                                                             std::index_sequence<earlier...> /*before*/) {
  constexpr rule_set pair = pair_of(rule);
  const auto before = any_of<layer>(
      matches_if<layer, (pair & rule_bit(earlier)) != 0 && can_both_match(pass_rules[earlier], pass_rules[rule], 0),
                 earlier, at>(window)...);
  return but_not<layer>(matches<layer, rule, at>(window), before);
}

template <typename layer, bool kept, std::size_t rule, int at>
WENDLE_ALWAYS_INLINE auto first_in_pair_if(const char* window) {
  if constexpr (kept) {
    return first_in_pair<layer, rule, at>(window, std::make_index_sequence<rule>{});
  } else {
    return no_lanes{};
  }
}

template <typename layer, rule_set rules, int at, std::size_t... rule>
WENDLE_ALWAYS_INLINE typename layer::condition any_first_in_pair(const char* window,
                                                                 std::index_sequence<rule...> /*all*/) {
  return any_of<layer>(first_in_pair_if<layer, (rules & rule_bit(rule)) != 0, rule, at>(window)...);
}

// Where one of `rules`, all of one pair, matches and no rule before it in
// the pair does.
template <typename layer, rule_set rules, int at>
WENDLE_ALWAYS_INLINE typename layer::condition first_matching(const char* window) {
  if constexpr (rules == pair_of(first_of(rules))) {
    return any_matches<layer, rules, at>(window);
  } else {
    return any_first_in_pair<layer, rules, at>(window, std::make_index_sequence<pass_rule_count>{});
  }
}

// Where the pass takes one of `rules`, all of one pair.
template <typename layer, rule_set rules, int at, std::uint32_t ignored>
WENDLE_ALWAYS_INLINE typename layer::condition taken(const char* window) {
  constexpr rule_set pair = pair_of(first_of(rules));
  return but_not<layer>(first_matching<layer, rules, at>(window),
                        consumed<layer, pair, at, ignored>(window, std::make_index_sequence<blockers_of<pair>.count>{}));
}

// Where one of the groups marked in `groups` is taken.
template <typename layer, std::uint64_t groups, std::size_t... group>
WENDLE_ALWAYS_INLINE auto where_taken(const char* window, std::index_sequence<group...> /*all*/) {
  return any_of<layer>(taken_if<layer, (groups >> group & 1U) != 0, effect_groups.groups[group].rules,
                                -static_cast<int>(effect_groups.groups[group].effect.offset),
                                effect_groups.groups[group].ignored>(window)...);
}

template <typename layer, std::uint64_t groups>
WENDLE_ALWAYS_INLINE typename layer::condition where_taken(const char* window) {
  return where_taken<layer, groups>(window, std::make_index_sequence<effect_groups.count>{});
}

}  // namespace wendle::detail::WENDLE_TARGET_REGION
