// The lanes' window: how far before and after a position lie the bytes
// that decide what is written there. A stride's window is its positions'
// windows together, lanes_behind bytes before its first and lanes_ahead
// bytes past its last.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "lane_window.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <algorithm>
#include <cstddef>

#include "blocker_groups.hpp"
#include "effect_groups.hpp"
#include "pass_rules.hpp"
#include "rule_pairs.hpp"

namespace wendle::detail {

// A group's position is decided by its rules' matches, which reach back
// to the group's offset, and by the blockers before that.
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
