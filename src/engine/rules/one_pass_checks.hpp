// What must hold of the rule table for one left-to-right pass over the
// text as it came to give what the table gives, checked at compile time.
//
// The pass looks at each position once, in the original text, and applies
// there the first rule (in table order) whose pattern starts there, with
// the replacement the table makes of that pattern on its own. The table
// instead edits a changing text, rule after rule, searching again from the
// start after each edit. The two agree when:
//
// 1. Occurrences overlap only in the ways the pass expects. Where one
//    pattern starts inside another and reaches past its end, the two share
//    exactly one byte, a space that ends the first and begins the second,
//    and no edit of either changes it. The pass consumes the first but for
//    that space and looks at the second where it starts. (A pattern that
//    lies wholly inside another is part of the other's replacement, which
//    the table itself works out.)
//
// 2. No edit makes a new occurrence that the pass cannot see. The pass
//    only sees the original text; the table sees each edit's result. Take
//    a pattern P, its text after each of the table's edits on it, and each
//    later rule's pattern Q placed across that text so that Q overlaps it
//    and reaches past its start or its end into text that could be
//    anything. If Q's bytes agree with the edited text where they overlap,
//    the later rule will match there, unless the occurrence was there all
//    along: the overlap lies wholly in bytes that P's start or end still
//    has as it came, on the side Q reaches out from. Otherwise it is a new
//    occurrence, and the pass gives the table's result only through a
//    composed rule: the pattern made of P with Q's bytes around it, whose
//    replacement the table works out like any other. (A new occurrence
//    that lies wholly inside P is again part of P's own replacement.)
//
// 3. A composed rule sees its occurrence only if the bytes it takes from
//    around P are the text as it came. So the new occurrence it covers
//    must not be one that two edits make together, each reaching into
//    bytes around the other: no second edit may make a new occurrence of
//    the same pattern at a place that leaves room for the first.
//
// Rules are named by their number in the table: 0 is the leading-H rule,
// 1 to 16 the pattern rules; the composed rules come after those.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "rewrite_rule.hpp"
#include "table_steps.hpp"

namespace wendle::detail {

inline constexpr std::size_t leading_h_rule_number = 0;

constexpr std::size_t rule_number(std::size_t pattern_rule_index) { return pattern_rule_index + 1; }

// A text to check: a pattern as it came and each state the table's edits
// leave it in, or the leading-H rule's one edit.
struct checked_text {
  short_text original;
  table_steps steps;
  std::size_t number = 0;  // of the rule whose pattern it is
  bool leading_h = false;
};

constexpr checked_text leading_h_text() {
  const std::array<char, 1> original = {leading_h};
  const std::array<char, 1> edited = {leading_h_replacement};
  checked_text text{short_text({original.data(), original.size()}), {}, leading_h_rule_number, true};
  text.steps.states[0] = {short_text({edited.data(), edited.size()}), 0};
  text.steps.count = 1;
  return text;
}

constexpr std::size_t common_prefix(std::string_view a, std::string_view b) {
  std::size_t length = 0;
  while (length < a.size() && length < b.size() && a[length] == b[length]) {
    ++length;
  }
  return length;
}

constexpr std::size_t common_suffix(std::string_view a, std::string_view b) {
  std::size_t length = 0;
  while (length < a.size() && length < b.size() && a[a.size() - 1 - length] == b[b.size() - 1 - length]) {
    ++length;
  }
  return length;
}

// Whether `later` placed at `offset` from the start of `edited` (which
// the table made from `original`) is a new occurrence that reaches past
// the edited text: one the pass, reading `original`, cannot see.
constexpr bool makes_new_occurrence(std::string_view original, std::string_view edited, std::string_view later,
                                    std::ptrdiff_t offset) {
  const auto edited_length = static_cast<std::ptrdiff_t>(edited.size());
  const auto later_length = static_cast<std::ptrdiff_t>(later.size());
  const bool reaches_before = offset < 0;
  const bool reaches_after = offset + later_length > edited_length;
  const std::ptrdiff_t begin = std::max<std::ptrdiff_t>(offset, 0);
  const std::ptrdiff_t end = std::min(offset + later_length, edited_length);
  if ((!reaches_before && !reaches_after) || begin >= end) {
    return false;
  }
  for (std::ptrdiff_t at = begin; at < end; ++at) {
    if (edited[static_cast<std::size_t>(at)] != later[static_cast<std::size_t>(at - offset)]) {
      return false;
    }
  }
  const auto prefix = static_cast<std::ptrdiff_t>(common_prefix(original, edited));
  const auto suffix = static_cast<std::ptrdiff_t>(common_suffix(original, edited));
  const bool there_before = (reaches_before && !reaches_after && end <= prefix) ||
                            (reaches_after && !reaches_before && begin >= edited_length - suffix);
  return !there_before;
}

// The composed pattern that would cover such an occurrence: the original
// text with the later pattern's bytes around it.
constexpr short_text composed_with(std::string_view original, std::string_view edited, std::string_view later,
                                   std::ptrdiff_t offset) {
  const auto before = static_cast<std::size_t>(std::max<std::ptrdiff_t>(-offset, 0));
  const auto after_start = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
      static_cast<std::ptrdiff_t>(edited.size()) - offset, static_cast<std::ptrdiff_t>(later.size())));
  const std::string_view after =
      after_start < later.size() ? later.substr(after_start) : std::string_view{};
  short_text text;
  text.length = before + original.size() + after.size();
  std::copy_n(later.begin(), before, text.bytes.begin());
  std::copy(original.begin(), original.end(), text.bytes.begin() + static_cast<std::ptrdiff_t>(before));
  std::copy(after.begin(), after.end(),
            text.bytes.begin() + static_cast<std::ptrdiff_t>(before + original.size()));
  return text;
}

// One new occurrence: the later rule's pattern placed at `offset` from
// the start of what `edit_rule` left of `original`.
struct new_occurrence {
  short_text original;
  short_text edited;
  std::size_t edit_rule = 0;   // its number in the table
  std::size_t later_rule = 0;  // the same
  std::ptrdiff_t offset = 0;
};

// Calls `visit` on every new occurrence in `text`.
template <typename visitor>
constexpr void for_each_new_occurrence(const checked_text& text, visitor visit) {
  for (std::size_t step = 0; step < text.steps.count; ++step) {
    const table_state& state = text.steps.states[step];
    const std::size_t edit_rule = text.leading_h ? leading_h_rule_number : rule_number(state.rule);
    // A rule searches again after its own edit, so its own pattern counts.
    const std::size_t first_later = text.leading_h ? 0 : state.rule;
    for (std::size_t later = first_later; later < pattern_rules.size(); ++later) {
      const std::string_view pattern = pattern_rules[later].pattern;
      const auto edited_length = static_cast<std::ptrdiff_t>(state.text.length);
      for (auto offset = 1 - static_cast<std::ptrdiff_t>(pattern.size()); offset < edited_length; ++offset) {
        if (makes_new_occurrence(text.original.view(), state.text.view(), pattern, offset)) {
          visit(new_occurrence{text.original, state.text, edit_rule, rule_number(later), offset});
        }
      }
    }
  }
}

// What a check found: all sound, or the first fault, with the two rules
// it concerns.
struct check_finding {
  bool sound = true;
  std::size_t first_rule = 0;
  short_text first_pattern;
  std::size_t second_rule = 0;
  short_text second_pattern;
};

constexpr check_finding fault(std::size_t first_rule, short_text first_pattern, std::size_t second_rule,
                              short_text second_pattern) {
  return {false, first_rule, first_pattern, second_rule, second_pattern};
}

// Everything the pass matches: each pattern rule's pattern and each
// composed pattern, and the leading-H rule.
template <std::size_t composed_count>
constexpr std::array<checked_text, pattern_rules.size() + composed_count + 1> all_pass_patterns(
    const std::array<std::string_view, composed_count>& composed) {
  std::array<checked_text, pattern_rules.size() + composed_count + 1> all{};
  std::size_t count = 0;
  for (std::size_t rule = 0; rule < pattern_rules.size() + composed_count; ++rule) {
    const short_text pattern(rule < pattern_rules.size() ? pattern_rules[rule].pattern
                                                         : composed[rule - pattern_rules.size()]);
    all[count++] = {pattern, steps_of_table(pattern), rule_number(rule), false};
  }
  all[count] = leading_h_text();
  return all;
}

// Whether `a` ending in a space and `b` starting with it leave that space
// as it is through every edit of either.
constexpr bool keep_shared_space(const checked_text& a, const checked_text& b) {
  bool kept = a.original.view().ends_with(' ');
  for (std::size_t step = 0; step < a.steps.count; ++step) {
    kept = kept && a.steps.states[step].text.view().ends_with(' ');
  }
  for (std::size_t step = 0; step < b.steps.count; ++step) {
    kept = kept && b.steps.states[step].text.view().starts_with(' ');
  }
  return kept;
}

// 1. Overlaps: a pattern that starts inside another and reaches past its
// end shares with it one space, which no edit of either changes.
template <std::size_t composed_count>
constexpr check_finding check_overlaps(const std::array<std::string_view, composed_count>& composed) {
  const auto all = all_pass_patterns(composed);
  for (const checked_text& a : all) {
    const std::string_view earlier = a.original.view();
    for (const checked_text& b : all) {
      const std::string_view later = b.original.view();
      for (std::size_t offset = 1; offset < earlier.size(); ++offset) {
        const std::size_t shared = earlier.size() - offset;
        const bool overlap = shared < later.size() && earlier.substr(offset) == later.substr(0, shared);
        if (overlap && (shared != 1 || !keep_shared_space(a, b))) {
          return fault(a.number, a.original, b.number, b.original);
        }
      }
    }
  }
  return {};
}

// 2. New occurrences: each is covered by a composed rule.
template <std::size_t composed_count>
constexpr check_finding check_new_occurrences(const std::array<std::string_view, composed_count>& composed) {
  const auto all = all_pass_patterns(composed);
  check_finding finding;
  for (const checked_text& text : all) {
    for_each_new_occurrence(text, [&](const new_occurrence& found) {
      const short_text cover = composed_with(found.original.view(), found.edited.view(),
                                             pattern_rules[found.later_rule - 1].pattern, found.offset);
      if (finding.sound && std::find(composed.begin(), composed.end(), cover.view()) == composed.end()) {
        finding = fault(found.edit_rule, found.original, found.later_rule,
                        short_text(pattern_rules[found.later_rule - 1].pattern));
      }
    });
  }
  return finding;
}

// 3. No two edits make one new occurrence together: where two new
// occurrences of one pattern leave the edited texts apart (sharing at
// most one byte), both could stand in one place.
template <std::size_t composed_count>
constexpr check_finding check_single_edits(const std::array<std::string_view, composed_count>& composed) {
  const auto all = all_pass_patterns(composed);
  check_finding finding;
  for (const checked_text& one : all) {
    for_each_new_occurrence(one, [&](const new_occurrence& a) {
      for (const checked_text& other : all) {
        for_each_new_occurrence(other, [&](const new_occurrence& b) {
          // Where each edited text lies within the later pattern.
          const std::ptrdiff_t a_begin = -a.offset;
          const std::ptrdiff_t b_begin = -b.offset;
          const std::ptrdiff_t a_end = a_begin + static_cast<std::ptrdiff_t>(a.edited.length);
          const std::ptrdiff_t b_end = b_begin + static_cast<std::ptrdiff_t>(b.edited.length);
          const bool apart = a_end <= b_begin + 1 || b_end <= a_begin + 1;
          const bool same = a.offset == b.offset && a.edited.view() == b.edited.view() &&
                            a.original.view() == b.original.view();
          if (finding.sound && a.later_rule == b.later_rule && apart && !same) {
            finding = fault(a.edit_rule, a.original, b.edit_rule, b.original);
          }
        });
      }
    });
  }
  return finding;
}

// Every composed rule covers some new occurrence; one that covers none
// would only be a rule to maintain.
template <std::size_t composed_count>
constexpr bool each_composed_rule_used(const std::array<std::string_view, composed_count>& composed) {
  const auto all = all_pass_patterns(composed);
  std::array<bool, composed_count> used{};
  for (const checked_text& text : all) {
    for_each_new_occurrence(text, [&](const new_occurrence& found) {
      const short_text cover = composed_with(found.original.view(), found.edited.view(),
                                             pattern_rules[found.later_rule - 1].pattern, found.offset);
      for (std::size_t i = 0; i < composed_count; ++i) {
        used[i] = used[i] || composed[i] == cover.view();
      }
    });
  }
  return std::ranges::all_of(used, [](bool is_used) { return is_used; });
}

// A failed check stops the build here, naming the two rules: by number,
// and (in the compiler's account of the instantiation) by pattern.
template <bool sound, std::size_t first_rule, short_text first_pattern, std::size_t second_rule,
          short_text second_pattern>
struct overlap_check {
  static_assert(sound,
                "two patterns overlap by more than a space that neither rule edits: the pass cannot apply "
                "both (the rules are named by number and pattern in the template arguments)");
};

template <bool sound, std::size_t edit_rule, short_text edited_pattern, std::size_t later_rule,
          short_text later_pattern>
struct new_occurrence_check {
  static_assert(sound,
                "an edit by the first rule named, on the pattern named, makes a new occurrence of the second "
                "rule's pattern that reaches past it, and no composed rule covers it (the rules are named by "
                "number and pattern in the template arguments)");
};

template <bool sound, std::size_t first_edit_rule, short_text first_pattern, std::size_t second_edit_rule,
          short_text second_pattern>
struct single_edit_check {
  static_assert(sound,
                "edits by the two rules named could together make one new occurrence of a later rule's "
                "pattern, which no composed rule can see (the rules are named by number and pattern in the "
                "template arguments)");
};

}  // namespace wendle::detail
