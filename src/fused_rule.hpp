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
  // How much of a match the pass consumes: all of it but a trailing space,
  // which may begin the next occurrence.
  std::size_t step = 0;
  std::array<char, 4> replacement{};
  std::size_t replacement_length = 0;
  unsigned char first = 0;  // the pattern's first byte
  std::size_t order = 0;    // the first table rule the pattern meets
};

constexpr pass_rule make_pass_rule(std::string_view pattern, short_text result, std::size_t order) {
  pass_rule rule;
  rule.pattern_bits = pack(pattern);
  rule.pattern_mask = pack(std::string_view("\xff\xff\xff\xff\xff\xff\xff\xff", pattern.size()));
  const bool trailing_space = pattern.back() == ' ';
  rule.step = pattern.size() - (trailing_space ? 1 : 0);
  rule.replacement_length = result.length - (trailing_space ? 1 : 0);
  std::copy_n(result.bytes.begin(), rule.replacement_length, rule.replacement.begin());
  rule.first = static_cast<unsigned char>(pattern.front());
  rule.order = order;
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
  const char pattern[] = {'\n', leading_h};
  const char result[] = {'\n', leading_h_replacement};
  return make_pass_rule({pattern, 2}, short_text({result, 2}), 0);
}

inline constexpr std::size_t pass_rule_count = pattern_rules.size() + 2;

// The pass rules sorted by first byte, and in table order within it.
constexpr std::array<pass_rule, pass_rule_count> make_pass_rules() {
  std::array<pass_rule, pass_rule_count> rules{};
  std::size_t count = 0;
  for (const rewrite_rule& rule : pattern_rules) {
    rules[count++] = make_pass_rule(rule.pattern, apply_table(short_text(rule.pattern)),
                                    first_rule_met(rule.pattern));
  }
  rules[count++] = make_pass_rule(composed_pattern, apply_table(short_text(composed_pattern)),
                                  first_rule_met(composed_pattern));
  rules[count++] = leading_h_after_line_feed();
  std::sort(rules.begin(), rules.end(), [](const pass_rule& a, const pass_rule& b) {
    return a.first != b.first ? a.first < b.first : a.order < b.order;
  });
  return rules;
}

inline constexpr std::array<pass_rule, pass_rule_count> pass_rules = make_pass_rules();

// Where each first byte's rules begin in pass_rules; they end where the
// next byte's begin.
constexpr std::array<std::uint8_t, 257> make_first_byte_index() {
  std::array<std::uint8_t, 257> index{};
  std::size_t rule = 0;
  for (std::size_t byte = 0; byte <= 256; ++byte) {
    while (rule < pass_rules.size() && pass_rules[rule].first < byte) {
      ++rule;
    }
    index[byte] = static_cast<std::uint8_t>(rule);
  }
  return index;
}

inline constexpr std::array<std::uint8_t, 257> first_byte_index = make_first_byte_index();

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

}  // namespace wendle::detail
