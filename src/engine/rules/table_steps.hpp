// The rule table's own algorithm on a short text, at compile time: for
// each pattern rule in order, find the leftmost match, edit, and search
// again from the start. Every state the text passes through is kept, with
// the rule that made it, for the checks that the one pass gives the same.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "rewrite_rule.hpp"

namespace wendle::detail {

// A short text held in a fixed array, for working at compile time.
struct short_text {
  std::array<char, 8> bytes{};
  std::size_t length = 0;

  constexpr short_text() = default;
  constexpr explicit short_text(std::string_view text) : length(text.size()) {
    std::copy(text.begin(), text.end(), bytes.begin());
  }
  [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), length}; }
};

constexpr void apply_edit(short_text& text, const rewrite_rule& rule, std::size_t at) {
  for (std::size_t i = 0; i < rule.overwrite_count; ++i) {
    text.bytes[at + rule.overwrites[i].offset] = rule.overwrites[i].value;
  }
  if (rule.deletion != no_deletion) {
    std::copy(text.bytes.begin() + static_cast<std::ptrdiff_t>(at + rule.deletion + 1), text.bytes.end(),
              text.bytes.begin() + static_cast<std::ptrdiff_t>(at + rule.deletion));
    --text.length;
  }
}

// A text as some rule's edit left it: `rule` indexes pattern_rules.
struct table_state {
  short_text text;
  std::size_t rule = 0;
};

// No edit lengthens a text and none of eight bytes takes more than a few
// edits; the bound only sizes the array, and running past it stops the
// compilation.
inline constexpr std::size_t most_edits = 16;

struct table_steps {
  std::array<table_state, most_edits> states{};
  std::size_t count = 0;

  [[nodiscard]] constexpr short_text result(short_text original) const {
    return count == 0 ? original : states[count - 1].text;
  }
};

constexpr table_steps steps_of_table(short_text text) {
  table_steps steps;
  for (std::size_t rule = 0; rule < pattern_rules.size(); ++rule) {
    const std::string_view pattern = pattern_rules[rule].pattern;
    for (std::size_t at = text.view().find(pattern); at != std::string_view::npos;
         at = text.view().find(pattern)) {
      apply_edit(text, pattern_rules[rule], at);
      steps.states.at(steps.count++) = {text, rule};
    }
  }
  return steps;
}

constexpr short_text apply_table(short_text text) { return steps_of_table(text).result(text); }

}  // namespace wendle::detail
