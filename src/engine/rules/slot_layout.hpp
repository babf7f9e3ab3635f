// Where the pass finds a position's rules: a small table indexed by a
// hash of the position's first two bytes, each slot holding the rules
// that start with one pair of bytes, in the order the pass tries them, and
// laid out in lanes for testing them all at once.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "slot_layout.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pass_rules.hpp"

namespace wendle::detail {

// No two pairs share a slot: a perfect hash, multiplicative, whose
// multiplier is searched for here, at compile time.
inline constexpr unsigned start_slot_bits = 6;

constexpr unsigned start_slot(std::uint32_t multiplier, unsigned char first, unsigned char second) {
  const std::uint32_t key = first | (std::uint32_t{second} << 8U);
  return static_cast<std::uint32_t>(key * multiplier) >> (32U - start_slot_bits);
}

constexpr unsigned start_slot(std::uint32_t multiplier, const pass_rule& rule) {
  return start_slot(multiplier, pattern_byte(rule, 0), pattern_byte(rule, 1));
}

constexpr bool separates_starts(std::uint32_t multiplier) {
  for (const pass_rule& a : pass_rules) {
    for (const pass_rule& b : pass_rules) {
      if (!share_first_pair(a, b) && start_slot(multiplier, a) == start_slot(multiplier, b)) {
        return false;
      }
    }
  }
  return true;
}

// Where the search starts: 2^32 divided by the golden ratio, the odd
// multiplier of Knuth's multiplicative hashing, which spreads keys that
// differ in few bits.
inline constexpr std::uint32_t golden_ratio_multiplier = 0x9e3779b1U;

constexpr std::uint32_t find_start_multiplier() {
  std::uint32_t multiplier = golden_ratio_multiplier;
  while (!separates_starts(multiplier)) {
    multiplier += 2;
  }
  return multiplier;
}

inline constexpr std::uint32_t start_multiplier = find_start_multiplier();

constexpr unsigned start_slot(unsigned char first, unsigned char second) {
  return start_slot(start_multiplier, first, second);
}

// The tables the pass reads at run time are each translation unit's own:
// in position-independent code one shared between units is reached
// through the global offset table, a load more on every look.

// The pass rules sorted by slot, and in the pass's order within it.
constexpr std::array<pass_rule, pass_rule_count> slot_ordered_rules = [] {
  std::array<std::pair<unsigned, std::size_t>, pass_rule_count> keys{};
  for (std::size_t i = 0; i < pass_rule_count; ++i) {
    keys[i] = {start_slot(start_multiplier, pass_rules[i]), i};
  }
  std::sort(keys.begin(), keys.end());
  std::array<pass_rule, pass_rule_count> rules{};
  for (std::size_t i = 0; i < pass_rule_count; ++i) {
    rules[i] = pass_rules[keys[i].second];
  }
  return rules;
}();

// Where each slot's rules begin in slot_ordered_rules; they end where the
// next slot's begin.
constexpr std::array<std::uint8_t, (1U << start_slot_bits) + 1> slot_index = [] {
  std::array<std::uint8_t, (1U << start_slot_bits) + 1> index{};
  std::size_t rule = 0;
  for (unsigned slot = 0; slot < index.size(); ++slot) {
    while (rule < slot_ordered_rules.size() &&
           start_slot(start_multiplier, slot_ordered_rules[rule]) < slot) {
      ++rule;
    }
    index[slot] = static_cast<std::uint8_t>(rule);
  }
  return index;
}();

// What a position that begins no rule gets: nothing consumed, nothing
// written. The pass can treat it as it treats a match, without a branch.
constexpr pass_rule no_rule{.pattern_bits = 0, .pattern_mask = 1};

// Each slot's rules, at most four, in order, then no_rule; and their
// patterns laid out for testing all four at once.
inline constexpr std::size_t rules_per_slot = 4;

static_assert(std::ranges::all_of(std::span(slot_index).first(slot_index.size() - 1),
                                  [](const std::uint8_t& begin) {
                                    return (&begin)[1] - begin <= static_cast<int>(rules_per_slot);
                                  }),
              "at most 4 rules start with the same two bytes");

struct slot_rules {
  std::array<std::uint64_t, rules_per_slot> masks{};
  std::array<std::uint64_t, rules_per_slot> bits{};
  std::array<const pass_rule*, rules_per_slot + 1> rules{};
};

constexpr std::array<slot_rules, 1U << start_slot_bits> rules_by_slot = [] {
  std::array<slot_rules, 1U << start_slot_bits> slots{};
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    for (std::size_t i = 0; i < rules_per_slot; ++i) {
      const std::size_t rule = slot_index[slot] + i;
      const bool present = rule < slot_index[slot + 1];
      slots[slot].masks[i] = present ? slot_ordered_rules[rule].pattern_mask : no_rule.pattern_mask;
      slots[slot].bits[i] = present ? slot_ordered_rules[rule].pattern_bits : no_rule.pattern_bits;
      slots[slot].rules[i] = present ? &slot_ordered_rules[rule] : &no_rule;
    }
    slots[slot].rules[rules_per_slot] = &no_rule;
  }
  return slots;
}();

// The first of a slot's rules that matches the eight bytes in `window`.
constexpr const pass_rule& first_match(std::uint64_t window, unsigned slot) {
  for (std::size_t i = slot_index[slot]; i < slot_index[slot + 1]; ++i) {
    if ((window & slot_ordered_rules[i].pattern_mask) == slot_ordered_rules[i].pattern_bits) {
      return slot_ordered_rules[i];
    }
  }
  return no_rule;
}

}  // namespace wendle::detail
