// The rules that keep another from being taken: a rule taken a little
// before a position consumes it, and no rule is taken there. For each
// pair, those rules by pair and distance, each a blocker group: where any
// of a group is taken, no rule of the pair is taken that far after it.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "blocker_groups.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <algorithm>
#include <array>
#include <cstddef>

#include "pass_rules.hpp"
#include "rule_overlaps.hpp"
#include "rule_pairs.hpp"

namespace wendle::detail {

// The rules of one pair that, taken `distance` bytes before a position,
// consume it, and could be taken there while a rule of `pair` matches
// at the position: no rule of the pair is taken where one of them is.
struct blocker_group {
  rule_set rules = 0;
  std::size_t distance = 0;
};

struct pair_blockers {
  std::array<blocker_group, pass_rule_count * window_length> groups{};
  std::size_t count = 0;
};

// The rules of `other_pair` that, taken `distance` bytes before a rule of
// `pair` that matches, consume its start.
constexpr rule_set consuming(rule_set other_pair, rule_set pair, std::size_t distance) {
  rule_set group = 0;
  for (std::size_t member = 0; member < pass_rule_count; ++member) {
    if ((other_pair & rule_bit(member)) == 0 || pass_rules[member].step <= distance) {
      continue;
    }
    for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
      if ((pair & rule_bit(rule)) != 0 && can_both_match(pass_rules[member], pass_rules[rule], distance)) {
        group |= rule_bit(member);
      }
    }
  }
  return group;
}

constexpr pair_blockers blockers_of_pair(rule_set pair) {
  pair_blockers result;
  std::size_t longest_step = 0;
  for (const pass_rule& rule : pass_rules) {
    longest_step = std::max<std::size_t>(longest_step, rule.step);
  }
  for (std::size_t distance = 1; distance < longest_step; ++distance) {
    rule_set done = 0;
    for (std::size_t before = 0; before < pass_rule_count; ++before) {
      if ((done & rule_bit(before)) == 0) {
        done |= pairs[before];
        if (const rule_set group = consuming(pairs[before], pair, distance); group != 0) {
          result.groups.at(result.count++) = {group, distance};
        }
      }
    }
  }
  return result;
}

// Each rule's pair's blockers, worked out once.
inline constexpr auto blockers_by_rule =
    for_each_pass_rule([](std::size_t rule) { return blockers_of_pair(pairs[rule]); });

template <rule_set pair>
inline constexpr const pair_blockers& blockers_of = blockers_by_rule[first_of(pair)];

// A rule that consumes the start of another is never kept from being
// taken by a third consuming its own start; so the chain of which rule
// keeps which from being taken is one link long.
constexpr bool chains_are_short() {
  for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
    const pair_blockers& blockers = blockers_by_rule[rule];
    for (std::size_t i = 0; i < blockers.count; ++i) {
      if (blockers_by_rule[first_of(blockers.groups[i].rules)].count != 0) {
        return false;
      }
    }
  }
  return true;
}
static_assert(chains_are_short(),
              "a rule that consumes the start of another may itself be consumed: the lanes would need a longer chain");

}  // namespace wendle::detail
