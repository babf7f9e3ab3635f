// The pass rules as what they do to each byte: a form in which every
// output byte is worked out from a fixed window of input bytes around it,
// all positions at once, with no decision made one match at a time.
//
// A pass rule taken at a position consumes `step` bytes and writes its
// replacement. Aligned with what it consumes, the replacement keeps some
// bytes, changes some (by an exclusive or, so a constant per byte), and
// drops the rest. Whether a rule is taken depends only on bytes near it:
// it matches, no rule before it in its pair matches there, and no rule
// taken a little before it consumed its first byte. Everything here is
// worked out at compile time from pass_rules, so a rule still changes in
// one place.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "pass_rules.hpp"
#include "rule_pairs.hpp"

namespace wendle::detail {

// What a taken rule does to the byte `offset` after where it starts.
struct lane_effect {
  std::uint8_t offset = 0;
  bool drops = false;
  std::uint8_t change = 0;  // exclusive-ored into the byte when it stays
};

struct rule_effects {
  std::array<lane_effect, window_length> effects{};
  std::size_t count = 0;
};

// Of the ways to line the replacement up with what the rule consumes,
// dropping step - replacement_length bytes, the one that changes fewest
// of the rest; any gives the same text, this one the fewest effects.
constexpr rule_effects effects_of(const pass_rule& rule) {
  const std::size_t step = rule.step;
  const std::size_t kept = rule.replacement_length;
  unsigned best_drops = 0;
  std::size_t best_changes = step + 1;
  for (unsigned drops = 0; drops < (1U << step); ++drops) {
    if (static_cast<std::size_t>(std::popcount(drops)) != step - kept) {
      continue;
    }
    std::size_t changes = 0;
    for (std::size_t at = 0, out = 0; at < step; ++at) {
      if ((drops >> at & 1U) == 0) {
        changes += pattern_byte(rule, at) != static_cast<unsigned char>(rule.replacement[out++]) ? 1 : 0;
      }
    }
    if (changes < best_changes || (changes == best_changes && drops > best_drops)) {
      best_changes = changes;
      best_drops = drops;
    }
  }
  rule_effects result;
  for (std::size_t at = 0, out = 0; at < step; ++at) {
    lane_effect effect{.offset = static_cast<std::uint8_t>(at)};
    if ((best_drops >> at & 1U) != 0) {
      effect.drops = true;
    } else {
      effect.change = pattern_byte(rule, at) ^ static_cast<unsigned char>(rule.replacement[out++]);
    }
    if (effect.drops || effect.change != 0) {
      result.effects.at(result.count++) = effect;
    }
  }
  return result;
}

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

inline constexpr auto lane_effects = for_each_pass_rule([](std::size_t rule) { return effects_of(pass_rules[rule]); });

inline constexpr auto pairs = for_each_pass_rule(pair_of);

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

// The rules, each within one pair, whose effect at one offset is the
// same: the lanes find where any of them is taken at once. `ignored` marks
// the pair's blocker groups (by index in blockers_of_pair) left out:
// those whose rules, taken, have the same effect on the same byte, so
// that it does not matter which of the two the pass takes.
struct effect_group {
  lane_effect effect;
  rule_set rules = 0;
  std::uint32_t ignored = 0;
};

struct effect_groups_list {
  std::array<effect_group, pass_rule_count * window_length> groups{};
  std::size_t count = 0;
};

constexpr bool same_effect(const lane_effect& a, const lane_effect& b) {
  return a.offset == b.offset && a.drops == b.drops && a.change == b.change;
}

constexpr bool has_effect(std::size_t rule, const lane_effect& effect) {
  for (std::size_t i = 0; i < lane_effects[rule].count; ++i) {
    if (same_effect(lane_effects[rule].effects[i], effect)) {
      return true;
    }
  }
  return false;
}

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

// Whether `outer` holds all of `inner`, `shift` bytes in.
constexpr bool holds_at(const pass_rule& outer, const pass_rule& inner, std::size_t shift) {
  return shift + inner.length <= outer.length && can_both_match(outer, inner, shift);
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

// The changes the groups make, in layers. The byte a group changes is
// the one its rules' patterns hold there, so within a layer, where no two
// such bytes with the same low four bits are changed differently, the
// change is a function of those four bits: the lanes look it up with one
// byte shuffle of the text and keep it where any of the layer's groups is
// taken.
struct change_layer {
  std::array<std::uint8_t, 16> by_low_bits{};
  std::array<bool, 16> used{};
  std::uint64_t groups = 0;  // by index in effect_groups
};

struct change_layer_list {
  std::array<change_layer, pass_rule_count * window_length> layers{};
  std::size_t count = 0;
};

static_assert(effect_groups.count <= 64, "a change layer has a bit for each effect group");

constexpr bool fits_layer(const change_layer& layer, const effect_group& group) {
  for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
    if ((group.rules & rule_bit(rule)) != 0) {
      const unsigned low = pattern_byte(pass_rules[rule], group.effect.offset) & 0x0fU;
      if (layer.used[low] && layer.by_low_bits[low] != group.effect.change) {
        return false;
      }
    }
  }
  return true;
}

constexpr void add_to_layer(change_layer& layer, const effect_group& group, std::size_t index) {
  for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
    if ((group.rules & rule_bit(rule)) != 0) {
      const unsigned low = pattern_byte(pass_rules[rule], group.effect.offset) & 0x0fU;
      layer.used[low] = true;
      layer.by_low_bits[low] = group.effect.change;
    }
  }
  layer.groups |= std::uint64_t{1} << index;
}

inline constexpr change_layer_list change_layers = [] {
  change_layer_list list;
  for (std::size_t g = 0; g < effect_groups.count; ++g) {
    const effect_group& group = effect_groups.groups[g];
    if (group.effect.drops) {
      continue;
    }
    std::size_t layer = 0;
    while (layer < list.count && !fits_layer(list.layers[layer], group)) {
      ++layer;
    }
    if (layer == list.count) {
      ++list.count;
    }
    add_to_layer(list.layers.at(layer), group, g);
  }
  return list;
}();

// How far before and after a position the bytes that decide its output lie.
inline constexpr std::size_t lanes_behind = [] {
  std::size_t most = 0;
  for (std::size_t g = 0; g < effect_groups.count; ++g) {
    const pair_blockers& blockers = blockers_by_rule[first_of(effect_groups.groups[g].rules)];
    std::size_t reach = 0;
    for (std::size_t i = 0; i < blockers.count; ++i) {
      reach = std::max(reach, blockers.groups[i].distance);
    }
    most = std::max(most, effect_groups.groups[g].effect.offset + reach);
  }
  return most;
}();

inline constexpr std::size_t lanes_ahead = [] {
  std::size_t most = 0;
  for (const pass_rule& rule : pass_rules) {
    most = std::max<std::size_t>(most, rule.length - 1U);
  }
  return most;
}();

}  // namespace wendle::detail
