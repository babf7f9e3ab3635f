// The changes the effect groups make, as change lookups. The byte a group
// changes is the one its rules' patterns hold there, so within a lookup,
// where no two such bytes with the same low four bits are changed
// differently, the change is a function of those four bits: the lanes
// look it up with one byte shuffle of the text and keep it where any of
// the lookup's groups is taken.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "change_lookups.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <array>
#include <cstddef>
#include <cstdint>

#include "effect_groups.hpp"
#include "pass_rules.hpp"
#include "rule_pairs.hpp"

namespace wendle::detail {

struct change_lookup {
  std::array<std::uint8_t, 16> by_low_bits{};
  std::array<bool, 16> used{};
  std::uint64_t groups = 0;  // by index in effect_groups
};

struct change_lookup_list {
  std::array<change_lookup, pass_rule_count * window_length> lookups{};
  std::size_t count = 0;
};

constexpr bool fits_lookup(const change_lookup& lookup, const effect_group& group) {
  for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
    if ((group.rules & rule_bit(rule)) != 0) {
      const unsigned low = pattern_byte(pass_rules[rule], group.effect.offset) & 0x0fU;
      if (lookup.used[low] && lookup.by_low_bits[low] != group.effect.change) {
        return false;
      }
    }
  }
  return true;
}

constexpr void add_to_lookup(change_lookup& lookup, const effect_group& group, std::size_t index) {
  for (std::size_t rule = 0; rule < pass_rule_count; ++rule) {
    if ((group.rules & rule_bit(rule)) != 0) {
      const unsigned low = pattern_byte(pass_rules[rule], group.effect.offset) & 0x0fU;
      lookup.used[low] = true;
      lookup.by_low_bits[low] = group.effect.change;
    }
  }
  lookup.groups |= std::uint64_t{1} << index;
}

inline constexpr change_lookup_list change_lookups = [] {
  change_lookup_list list;
  for (std::size_t g = 0; g < effect_groups.count; ++g) {
    const effect_group& group = effect_groups.groups[g];
    if (group.effect.drops) {
      continue;
    }
    std::size_t lookup = 0;
    while (lookup < list.count && !fits_lookup(list.lookups[lookup], group)) {
      ++lookup;
    }
    if (lookup == list.count) {
      ++list.count;
    }
    add_to_lookup(list.lookups.at(lookup), group, g);
  }
  return list;
}();

static_assert(change_lookups.count >= 1, "some rule changes a byte it keeps");

}  // namespace wendle::detail
