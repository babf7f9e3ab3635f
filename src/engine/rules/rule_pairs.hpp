// The rules that start with the same two bytes: a pair, in the sense the
// pass gives it. At a position it tries the rules of the pair that starts
// there, and applies the first that matches. Worked out here once, from
// share_first_pair, for the slots and for the lanes.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "rule_pairs.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "pass_rules.hpp"

namespace wendle::detail {

// A set of pass rules, one bit for each, by its place in pass_rules.
using rule_set = std::uint32_t;
static_assert(pass_rule_count <= 32, "a rule_set has a bit for each pass rule");

constexpr rule_set rule_bit(std::size_t rule) { return rule_set{1} << rule; }

// The pair `rule` belongs to.
constexpr rule_set pair_of(std::size_t rule) {
  rule_set pair = 0;
  for (std::size_t other = 0; other < pass_rule_count; ++other) {
    if (share_first_pair(pass_rules[other], pass_rules[rule])) {
      pair |= rule_bit(other);
    }
  }
  return pair;
}

constexpr std::size_t first_of(rule_set rules) { return static_cast<std::size_t>(std::countr_zero(rules)); }

// A table with an entry for each pass rule, by its place in pass_rules,
// worked out once.
template <typename function>
constexpr auto for_each_pass_rule(function entry) {
  std::array<decltype(entry(std::size_t{0})), pass_rule_count> all{};
  for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
    all[rule] = entry(rule);
  }
  return all;
}

inline constexpr auto pairs = for_each_pass_rule(pair_of);

}  // namespace wendle::detail
