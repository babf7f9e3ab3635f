// Where two pass rules can stand on the same bytes: what the lanes need
// to know to tell, from the bytes alone, which of two rules the pass
// takes.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "rule_overlaps.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <cstddef>

#include "pass_rules.hpp"
#include "rule_pairs.hpp"

namespace wendle::detail {

// Whether `first` at some position and `second` `distance` bytes later
// can both match: where they overlap, they ask for the same bytes.
constexpr bool can_both_match(const pass_rule& first, const pass_rule& second, std::size_t distance) {
  for (std::size_t at = distance; at < first.length && at - distance < second.length; ++at) {
    if (pattern_byte(first, at) != pattern_byte(second, at - distance)) {
      return false;
    }
  }
  return true;
}

// Whether `outer` holds all of `inner`, `shift` bytes in.
constexpr bool holds_at(const pass_rule& outer, const pass_rule& inner, std::size_t shift) {
  return shift + inner.length <= outer.length && can_both_match(outer, inner, shift);
}

// The rule of a pair whose pattern begins every other's, if there is one:
// where any of the pair matches, it does.
constexpr std::size_t no_rule_index = pass_rule_count;

constexpr std::size_t shared_start(rule_set pair) {
  for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
    if ((pair & rule_bit(rule)) == 0) {
      continue;
    }
    bool begins_all = true;
    for (std::size_t other = 0; other < pass_rule_count; ++other) {
      if ((pair & rule_bit(other)) != 0 &&
          (pass_rules[other].length < pass_rules[rule].length || !can_both_match(pass_rules[rule], pass_rules[other], 0))) {
        begins_all = false;
      }
    }
    if (begins_all) {
      return rule;
    }
  }
  return no_rule_index;
}

}  // namespace wendle::detail
