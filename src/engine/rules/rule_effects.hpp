// The pass rules as what they do to each byte: a form in which every
// output byte is worked out from a fixed window of input bytes around it,
// all positions at once, with no decision made one match at a time.
//
// A pass rule taken at a position consumes `step` bytes and writes its
// replacement. Aligned with what it consumes, the replacement keeps some
// bytes, changes some (by an exclusive or, so a constant per byte), and
// drops the rest. Whether a rule is taken depends only on bytes near it:
// it matches, no rule before it in its pair matches there, and no rule
// taken a little before it consumed its first byte (blocker_groups.hpp).
// Everything here is worked out at compile time from pass_rules, so a
// rule still changes in one place.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "rule_effects.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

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

inline constexpr auto lane_effects = for_each_pass_rule([](std::size_t rule) { return effects_of(pass_rules[rule]); });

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

}  // namespace wendle::detail
