// A pattern rule turned into the form one left-to-right pass applies.
//
// No edit creates an occurrence of its own rule's pattern or destroys
// another one: two occurrences of one pattern overlap only in a shared
// space that no edit touches. So the restarting search of the table (find
// the leftmost match, edit, search again from the start) has the same
// result as one pass that replaces each match and moves on to where the
// next occurrence may begin. The pass writes a fixed replacement for the
// start of the match and leaves the shared part to be matched again.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "rewrite_rule.hpp"

namespace wendle::detail {

struct compiled_rule {
  std::string_view pattern;
  // How far a pass moves past the start of a match: the pattern less its
  // longest part that may also begin the next occurrence.
  std::size_t step = 0;
  // What the first `step` characters of a match become.
  std::array<char, 6> replacement{};
  std::size_t replacement_length = 0;

  [[nodiscard]] constexpr std::string_view replacement_text() const {
    return {replacement.data(), replacement_length};
  }
};

// The longest proper prefix of `text` that is also a suffix of it.
constexpr std::size_t longest_border(std::string_view text) {
  for (std::size_t border = text.size() - 1; border > 0; --border) {
    if (text.substr(0, border) == text.substr(text.size() - border)) {
      return border;
    }
  }
  return 0;
}

constexpr compiled_rule compile(const rewrite_rule& rule) {
  compiled_rule out;
  out.pattern = rule.pattern;
  out.step = rule.pattern.size() - longest_border(rule.pattern);

  std::array<char, 6> edited{};
  for (std::size_t i = 0; i < rule.pattern.size(); ++i) {
    edited[i] = rule.pattern[i];
  }
  for (std::size_t i = 0; i < rule.overwrite_count; ++i) {
    edited[rule.overwrites[i].offset] = rule.overwrites[i].value;
  }
  for (std::size_t i = 0; i < out.step; ++i) {
    if (i != rule.deletion) {
      out.replacement[out.replacement_length++] = edited[i];
    }
  }
  return out;
}

// Every edit must fall within the part of the match that the pass
// replaces; an edit in the shared part would change the next occurrence.
constexpr bool edits_stay_before_border(const rewrite_rule& rule) {
  const std::size_t step = compile(rule).step;
  for (std::size_t i = 0; i < rule.overwrite_count; ++i) {
    if (rule.overwrites[i].offset >= step) {
      return false;
    }
  }
  return rule.deletion == no_deletion || rule.deletion < step;
}

constexpr std::array<compiled_rule, pattern_rules.size()> compile_all() {
  std::array<compiled_rule, pattern_rules.size()> out{};
  for (std::size_t i = 0; i < pattern_rules.size(); ++i) {
    out[i] = compile(pattern_rules[i]);
  }
  return out;
}

static_assert(std::ranges::all_of(pattern_rules, [](const rewrite_rule& rule) {
  return rule.pattern.size() >= 2 && rule.pattern.size() <= 6 && edits_stay_before_border(rule);
}));

inline constexpr std::array<compiled_rule, pattern_rules.size()> compiled_rules = compile_all();

}  // namespace wendle::detail
