// The rule table in the form a single left-to-right pass applies.
//
// Why one pass gives the table's result: the rules' patterns overlap each
// other only in two ways. Some contain another at the same or a later
// start ("The " holds "Th", " the " holds " th" and "th"); there the
// earlier rule in the table wins, as it does in the table, and a pass that
// tries a position's rules in table order and skips what a match consumed
// does the same. Otherwise two occurrences share at most one space, at
// the end of one and the start of the next, and no edit touches a space
// there, so the pass leaves every trailing space to be matched again. No
// edit makes a new occurrence of any pattern, with one exception, which
// becomes a rule of its own: "st " turned into "s " can complete " this "
// (" thist " becomes " this ", then " vis ").
//
// Each pass rule's replacement is worked out at compile time by applying
// the table itself, the restarting search and all, to the rule's pattern.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "rewrite_rule.hpp"

namespace wendle::detail {

// A short text held in a fixed array, for working at compile time.
struct short_text {
  std::array<char, 8> bytes{};
  std::size_t length = 0;

  constexpr explicit short_text(std::string_view text = {}) : length(text.size()) {
    std::copy(text.begin(), text.end(), bytes.begin());
  }
  [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), length}; }
};

// The table's own algorithm on a short text: for each pattern rule, find
// the leftmost match, edit, and search again from the start.
constexpr short_text apply_table(short_text text) {
  for (const rewrite_rule& rule : pattern_rules) {
    for (std::size_t at = text.view().find(rule.pattern); at != std::string_view::npos;
         at = text.view().find(rule.pattern)) {
      for (std::size_t i = 0; i < rule.overwrite_count; ++i) {
        text.bytes[at + rule.overwrites[i].offset] = rule.overwrites[i].value;
      }
      if (rule.deletion != no_deletion) {
        std::copy(text.bytes.begin() + static_cast<std::ptrdiff_t>(at + rule.deletion + 1),
                  text.bytes.end(), text.bytes.begin() + static_cast<std::ptrdiff_t>(at + rule.deletion));
        --text.length;
      }
    }
  }
  return text;
}

// Packs up to eight bytes the way an eight-byte load from memory reads them.
constexpr std::uint64_t pack(std::string_view text) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
    value |= std::uint64_t{static_cast<unsigned char>(text[i])} << shift;
  }
  return value;
}

struct pass_rule {
  std::uint64_t pattern_bits = 0;
  std::uint64_t pattern_mask = 0;
  std::array<char, 4> replacement{};
  std::uint8_t replacement_length = 0;
  // How much of a match the pass consumes: all of it but a trailing space,
  // which may begin the next occurrence.
  std::uint8_t step = 0;
  std::uint8_t order = 0;  // the first table rule the pattern meets
  std::array<unsigned char, 3> start{};  // the pattern's first bytes, zero past its end
};

constexpr pass_rule make_pass_rule(std::string_view pattern, short_text result, std::size_t order) {
  pass_rule rule;
  rule.pattern_bits = pack(pattern);
  rule.pattern_mask = pack(std::string_view("\xff\xff\xff\xff\xff\xff\xff\xff", pattern.size()));
  const bool trailing_space = pattern.back() == ' ';
  rule.step = static_cast<std::uint8_t>(pattern.size() - (trailing_space ? 1 : 0));
  rule.replacement_length = static_cast<std::uint8_t>(result.length - (trailing_space ? 1 : 0));
  std::copy_n(result.bytes.begin(), rule.replacement_length, rule.replacement.begin());
  rule.order = static_cast<std::uint8_t>(order);
  rule.start = {static_cast<unsigned char>(pattern[0]), static_cast<unsigned char>(pattern[1]),
                static_cast<unsigned char>(pattern.size() > 2 ? pattern[2] : 0)};
  return rule;
}

constexpr std::size_t first_rule_met(std::string_view pattern) {
  std::size_t order = 0;
  while (pattern.find(pattern_rules[order].pattern) == std::string_view::npos) {
    ++order;
  }
  return order;
}

inline constexpr std::string_view composed_pattern = " thist ";

// A capital H after a line feed starts a piece: the leading-H rule, for
// text that holds several pieces.
constexpr pass_rule leading_h_after_line_feed() {
  const std::array<char, 2> pattern = {'\n', leading_h};
  const std::array<char, 2> result = {'\n', leading_h_replacement};
  return make_pass_rule({pattern.data(), pattern.size()}, short_text({result.data(), result.size()}), 0);
}

inline constexpr std::size_t pass_rule_count = pattern_rules.size() + 2;

constexpr std::array<pass_rule, pass_rule_count> unsorted_pass_rules() {
  std::array<pass_rule, pass_rule_count> rules{};
  std::size_t count = 0;
  for (const rewrite_rule& rule : pattern_rules) {
    rules[count++] = make_pass_rule(rule.pattern, apply_table(short_text(rule.pattern)),
                                    first_rule_met(rule.pattern));
  }
  rules[count++] = make_pass_rule(composed_pattern, apply_table(short_text(composed_pattern)),
                                  first_rule_met(composed_pattern));
  rules[count++] = leading_h_after_line_feed();
  return rules;
}

// The pass finds a position's rules by its first two bytes, through a
// small table with no two starts in one slot: a multiplicative hash whose
// multiplier is searched for here, at compile time.
inline constexpr unsigned start_slot_bits = 6;

constexpr unsigned start_slot(std::uint32_t multiplier, unsigned char first, unsigned char second) {
  const std::uint32_t key = first | (std::uint32_t{second} << 8U);
  return static_cast<std::uint32_t>(key * multiplier) >> (32U - start_slot_bits);
}

constexpr bool separates_starts(std::uint32_t multiplier) {
  const auto rules = unsorted_pass_rules();
  for (const pass_rule& a : rules) {
    for (const pass_rule& b : rules) {
      if ((a.start[0] != b.start[0] || a.start[1] != b.start[1]) && start_slot(multiplier, a.start[0], a.start[1]) ==
                                    start_slot(multiplier, b.start[0], b.start[1])) {
        return false;
      }
    }
  }
  return true;
}

constexpr std::uint32_t find_start_multiplier() {
  std::uint32_t multiplier = 0x9e3779b1U;
  while (!separates_starts(multiplier)) {
    multiplier += 2;
  }
  return multiplier;
}

inline constexpr std::uint32_t start_multiplier = find_start_multiplier();

constexpr unsigned start_slot(unsigned char first, unsigned char second) {
  return start_slot(start_multiplier, first, second);
}

// The pass rules sorted by slot, and in table order within it.
inline constexpr std::array<pass_rule, pass_rule_count> pass_rules = [] {
  auto rules = unsorted_pass_rules();
  std::sort(rules.begin(), rules.end(), [](const pass_rule& a, const pass_rule& b) {
    const unsigned slot_a = start_slot(a.start[0], a.start[1]);
    const unsigned slot_b = start_slot(b.start[0], b.start[1]);
    return slot_a != slot_b ? slot_a < slot_b : a.order < b.order;
  });
  return rules;
}();

// Where each slot's rules begin in pass_rules; they end where the next
// slot's begin.
inline constexpr std::array<std::uint8_t, (1U << start_slot_bits) + 1> slot_index = [] {
  std::array<std::uint8_t, (1U << start_slot_bits) + 1> index{};
  std::size_t rule = 0;
  for (unsigned slot = 0; slot < index.size(); ++slot) {
    while (rule < pass_rules.size() && start_slot(pass_rules[rule].start[0], pass_rules[rule].start[1]) < slot) {
      ++rule;
    }
    index[slot] = static_cast<std::uint8_t>(rule);
  }
  return index;
}();

// What a position that begins no rule gets: nothing consumed, nothing
// written. The pass can treat it as it treats a match, without a branch.
inline constexpr pass_rule no_rule{0, 1, {}, 0, 0, 0, {}};

// Each slot's rules, at most four, in table order, then no_rule; and their
// patterns laid out for testing all four at once.
inline constexpr std::size_t rules_per_slot = 4;

struct slot_rules {
  std::array<std::uint64_t, rules_per_slot> masks{};
  std::array<std::uint64_t, rules_per_slot> bits{};
  std::array<const pass_rule*, rules_per_slot + 1> rules{};
};

inline constexpr std::array<slot_rules, 1U << start_slot_bits> rules_by_slot = [] {
  std::array<slot_rules, 1U << start_slot_bits> slots{};
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    for (std::size_t i = 0; i < rules_per_slot; ++i) {
      const std::size_t rule = slot_index[slot] + i;
      const bool present = rule < slot_index[slot + 1];
      slots[slot].masks[i] = present ? pass_rules[rule].pattern_mask : no_rule.pattern_mask;
      slots[slot].bits[i] = present ? pass_rules[rule].pattern_bits : no_rule.pattern_bits;
      slots[slot].rules[i] = present ? &pass_rules[rule] : &no_rule;
    }
    slots[slot].rules[rules_per_slot] = &no_rule;
  }
  return slots;
}();

// The first of a slot's rules that matches the eight bytes in `window`.
constexpr const pass_rule& first_match(std::uint64_t window, unsigned slot) {
  for (std::size_t i = slot_index[slot]; i < slot_index[slot + 1]; ++i) {
    if ((window & pass_rules[i].pattern_mask) == pass_rules[i].pattern_bits) {
      return pass_rules[i];
    }
  }
  return no_rule;
}

// A pass rule leaves a trailing space to the next match, so the table must
// leave that space as it is; and its replacement must fit in what it
// consumes, for the pass writes behind its reading.
constexpr bool keeps_trailing_space(std::string_view pattern) {
  return pattern.back() != ' ' || apply_table(short_text(pattern)).view().ends_with(' ');
}
static_assert(std::ranges::all_of(pattern_rules, [](const rewrite_rule& rule) {
  return rule.pattern.size() >= 2 && rule.pattern.size() <= 6 && keeps_trailing_space(rule.pattern);
}));
static_assert(keeps_trailing_space(composed_pattern));
static_assert(std::ranges::all_of(pass_rules, [](const pass_rule& rule) {
  return rule.step >= 1 && rule.replacement_length >= 1 && rule.replacement_length <= rule.step &&
         rule.replacement_length <= 4;
}));
static_assert(apply_table(short_text(composed_pattern)).view() == " vis ");
static_assert(std::ranges::all_of(std::span(slot_index).first(slot_index.size() - 1), [](const std::uint8_t& begin) {
  return (&begin)[1] - begin <= static_cast<int>(rules_per_slot);
}));

}  // namespace wendle::detail
