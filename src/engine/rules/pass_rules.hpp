// The rule table in the form a single left-to-right pass applies: one
// pass rule for each pattern rule, one for each composed rule, and one for
// a capital H that starts a piece after a line feed.
//
// Each pass rule's replacement is worked out at compile time by applying
// the table itself, the restarting search and all, to the rule's pattern.
// Why that gives the table's result on any text is set out, and checked,
// in one_pass_checks.hpp; table_checks.cpp holds the table to them.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "pass_rules.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rewrite_rule.hpp"
#include "table_steps.hpp"

namespace wendle::detail {

// Composed rules: where an edit makes a new occurrence of a later rule's
// pattern, the pattern of both together. "st " turned into "s " can
// complete " this ": " thist " becomes " this ", then " vis ".
inline constexpr std::array<std::string_view, 1> composed_patterns = {" thist "};

// How many bytes from a position the pass sees at once: every pattern,
// composed ones included, fits in it, so one load and one mask test a rule.
inline constexpr std::size_t window_length = 8;

// Where the byte `at` of a window lies in the 64-bit word that loading the
// window from memory gives.
constexpr std::size_t window_shift(std::size_t at) {
  return std::endian::native == std::endian::little ? 8 * at : 8 * (window_length - 1 - at);
}

// Packs up to window_length bytes the way loading a window reads them.
constexpr std::uint64_t pack(std::string_view text) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(text[i])} << window_shift(i);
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
  std::uint8_t length = 0;  // of the pattern
};

// The pattern's byte `at`; zero past its end.
constexpr unsigned char pattern_byte(const pass_rule& rule, std::size_t at) {
  return static_cast<unsigned char>(rule.pattern_bits >> window_shift(at));
}

// Whether two rules start with the same two bytes: the pass tries them at
// the same positions, and applies the first that matches.
constexpr bool share_first_pair(const pass_rule& a, const pass_rule& b) {
  return pattern_byte(a, 0) == pattern_byte(b, 0) && pattern_byte(a, 1) == pattern_byte(b, 1);
}

constexpr pass_rule make_pass_rule(std::string_view pattern, short_text result, std::size_t order) {
  pass_rule rule;
  rule.pattern_bits = pack(pattern);
  rule.pattern_mask = pack(std::string_view("\xff\xff\xff\xff\xff\xff\xff\xff", pattern.size()));
  const bool trailing_space = pattern.back() == ' ';
  rule.step = static_cast<std::uint8_t>(pattern.size() - (trailing_space ? 1 : 0));
  rule.replacement_length = static_cast<std::uint8_t>(result.length - (trailing_space ? 1 : 0));
  std::copy_n(result.bytes.begin(), rule.replacement_length, rule.replacement.begin());
  rule.order = static_cast<std::uint8_t>(order);
  rule.length = static_cast<std::uint8_t>(pattern.size());
  return rule;
}

constexpr std::size_t first_rule_met(std::string_view pattern) {
  std::size_t order = 0;
  while (pattern.find(pattern_rules[order].pattern) == std::string_view::npos) {
    ++order;
  }
  return order;
}

// A capital H after a line feed starts a piece: the leading-H rule, for
// text that holds several pieces.
constexpr pass_rule leading_h_after_line_feed() {
  const std::array<char, 2> pattern = {'\n', leading_h};
  const std::array<char, 2> result = {'\n', leading_h_replacement};
  return make_pass_rule({pattern.data(), pattern.size()}, short_text({result.data(), result.size()}), 0);
}

inline constexpr std::size_t pass_rule_count = pattern_rules.size() + composed_patterns.size() + 1;

// In table order: the order the pass tries a position's rules in. Where
// two rules meet the same table rule first, the longer pattern holds the
// shorter and goes first.
inline constexpr std::array<pass_rule, pass_rule_count> pass_rules = [] {
  std::array<pass_rule, pass_rule_count> rules{};
  std::size_t count = 0;
  for (const rewrite_rule& rule : pattern_rules) {
    rules[count++] = make_pass_rule(rule.pattern, apply_table(short_text(rule.pattern)),
                                    first_rule_met(rule.pattern));
  }
  for (const std::string_view pattern : composed_patterns) {
    rules[count++] = make_pass_rule(pattern, apply_table(short_text(pattern)), first_rule_met(pattern));
  }
  rules[count++] = leading_h_after_line_feed();
  std::sort(rules.begin(), rules.end(), [](const pass_rule& a, const pass_rule& b) {
    if (a.order != b.order) {
      return a.order < b.order;
    }
    return a.length != b.length ? a.length > b.length : a.pattern_bits < b.pattern_bits;
  });
  return rules;
}();

// A pass rule leaves a trailing space to the next match, so the table must
// leave that space as it is; and its replacement must fit in what it
// consumes, for the pass writes behind its reading.
constexpr bool keeps_trailing_space(std::string_view pattern) {
  return pattern.back() != ' ' || apply_table(short_text(pattern)).view().ends_with(' ');
}
static_assert(std::ranges::all_of(pattern_rules,
                                  [](const rewrite_rule& rule) {
                                    return rule.pattern.size() >= 2 && rule.pattern.size() <= 6 &&
                                           keeps_trailing_space(rule.pattern);
                                  }),
              "a pattern is 2 to 6 bytes long, and the table keeps its trailing space");
static_assert(std::ranges::all_of(composed_patterns,
                                  [](std::string_view pattern) {
                                    return pattern.size() <= window_length && keeps_trailing_space(pattern);
                                  }),
              "a composed pattern fits the pass's window, and the table keeps its trailing space");
static_assert(std::ranges::all_of(pass_rules,
                                  [](const pass_rule& rule) {
                                    return rule.step >= 1 && rule.replacement_length >= 1 &&
                                           rule.replacement_length <= rule.step && rule.replacement_length <= 4;
                                  }),
              "a replacement is 1 to 4 bytes and no longer than what its rule consumes");

}  // namespace wendle::detail
