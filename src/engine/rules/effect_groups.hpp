// The rules' effects gathered into effect groups: the rules, each within
// one pair, whose effect at one offset is the same. The lanes find where
// any rule of a group is taken at once, and make the group's effect there.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "effect_groups.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <array>
#include <cstddef>
#include <cstdint>

#include "blocker_groups.hpp"
#include "pass_rules.hpp"
#include "rule_effects.hpp"
#include "rule_overlaps.hpp"
#include "rule_pairs.hpp"

namespace wendle::detail {

// `ignored` marks the pair's blocker groups (by index in blockers_of_pair)
// left out: those whose rules, taken, have the same effect on the same
// byte, so that it does not matter which of the two the pass takes.
struct effect_group {
  lane_effect effect;
  rule_set rules = 0;
  std::uint32_t ignored = 0;
};

struct effect_groups_list {
  std::array<effect_group, pass_rule_count * window_length> groups{};
  std::size_t count = 0;
};

// Effects left out because another group always has them too: a rule's,
// where whenever it is taken a rule it holds, `distance` bytes on, is seen
// as taken by a group that ignores it, with the same effect on the byte.
using dropped_effects = std::array<std::array<bool, window_length>, pass_rule_count>;

// Puts a rule's effect in the group of its pair with the same effect, or
// in a group of its own.
constexpr void add_to_groups(effect_groups_list& list, std::size_t rule, const lane_effect& effect) {
  for (std::size_t g = 0; g < list.count; ++g) {
    effect_group& group = list.groups[g];
    if (same_effect(group.effect, effect) && (pair_of(first_of(group.rules)) & rule_bit(rule)) != 0) {
      group.rules |= rule_bit(rule);
      return;
    }
  }
  list.groups.at(list.count++) = {effect, rule_bit(rule), 0};
}

// The blocker groups of a group's pair whose every rule, taken, has the
// group's effect on the same byte.
constexpr std::uint32_t same_effect_blockers(const effect_group& group) {
  std::uint32_t ignored = 0;
  const pair_blockers& blockers = blockers_by_rule[first_of(group.rules)];
  for (std::size_t b = 0; b < blockers.count; ++b) {
    lane_effect there = group.effect;
    there.offset = static_cast<std::uint8_t>(there.offset + blockers.groups[b].distance);
    bool all_same = true;
    for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
      all_same = all_same && ((blockers.groups[b].rules & rule_bit(rule)) == 0 || has_effect(rule, there));
    }
    if (all_same) {
      ignored |= std::uint32_t{1} << b;
    }
  }
  return ignored;
}

constexpr effect_groups_list group_effects(const dropped_effects& dropped) {
  effect_groups_list list;
  for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
    for (std::size_t i = 0; i < lane_effects[rule].count; ++i) {
      if (const lane_effect effect = lane_effects[rule].effects[i]; !dropped[rule][effect.offset]) {
        add_to_groups(list, rule, effect);
      }
    }
  }
  for (std::size_t g = 0; g < list.count; ++g) {
    list.groups[g].ignored = same_effect_blockers(list.groups[g]);
  }
  return list;
}

// Whether the lanes see each of `rules` as taken wherever it matches and
// no rule consumes its start: the whole pair, or rules that no earlier
// rule of their pair can share a position with.
constexpr bool taken_where_matched(rule_set rules) {
  const rule_set pair = pair_of(first_of(rules));
  if (rules == pair) {
    return true;
  }
  for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
    for (std::size_t earlier = 0; earlier < rule; ++earlier) {
      if ((rules & rule_bit(rule)) != 0 && (pair & rule_bit(earlier)) != 0 &&
          can_both_match(pass_rules[earlier], pass_rules[rule], 0)) {
        return false;
      }
    }
  }
  return true;
}

inline constexpr dropped_effects implied_effects = [] {
  dropped_effects dropped{};
  const effect_groups_list all = group_effects(dropped);
  for (std::size_t g = 0; g < all.count; ++g) {
    const effect_group& group = all.groups[g];
    if (!taken_where_matched(group.rules)) {
      continue;
    }
    const pair_blockers& blockers = blockers_by_rule[first_of(group.rules)];
    for (std::size_t b = 0; b < blockers.count; ++b) {
      if ((group.ignored >> b & 1U) == 0) {
        continue;
      }
      // Taken, a blocker consumes the group's position, so no other rule
      // there is taken and nothing else blocks the group; if it also holds
      // one of the group's rules, the group's effect is its own.
      const std::size_t distance = blockers.groups[b].distance;
      for (std::size_t before = 0; before < pass_rule_count; ++before) {
        if ((blockers.groups[b].rules & rule_bit(before)) == 0) {
          continue;
        }
        bool holds = false;
        for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
          holds = holds || ((group.rules & rule_bit(rule)) != 0 && holds_at(pass_rules[before], pass_rules[rule], distance));
        }
        if (holds) {
          dropped[before][group.effect.offset + distance] = true;
        }
      }
    }
  }
  return dropped;
}();

inline constexpr effect_groups_list effect_groups = group_effects(implied_effects);

static_assert(effect_groups.count <= 64, "a set of effect groups has a bit for each");

// The groups that drop their byte, by index in effect_groups.
inline constexpr std::uint64_t dropping_groups = [] {
  std::uint64_t groups = 0;
  for (std::size_t g = 0; g < effect_groups.count; ++g) {
    groups |= effect_groups.groups[g].effect.drops ? std::uint64_t{1} << g : 0;
  }
  return groups;
}();

}  // namespace wendle::detail
