// What each pass rule does to each byte it consumes, for a pass that
// works out every byte's fate at once instead of rule by rule: the byte
// is kept, changed (by an exclusive-or with a delta) or deleted. Rules
// that do the same to the same number of bytes share one kind, and the
// kinds are few enough for a byte shuffle to look them up.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "pass_rules.hpp"
#include "table_steps.hpp"

namespace wendle::detail {

inline constexpr std::size_t longest_step = std::ranges::max(pass_rules, {}, &pass_rule::step).step;
inline constexpr std::size_t longest_pattern = std::ranges::max(pass_rules, {}, &pass_rule::length).length;

struct byte_edit {
  bool deleted = false;
  std::uint8_t delta = 0;  // what the kept byte is exclusive-ored with
};

// Which of the consumed bytes the replacement keeps, and what each kept
// byte becomes: the table's edits traced byte by byte.
constexpr std::array<byte_edit, 8> byte_edits(const pass_rule& rule) {
  byte_origins origins{0, 1, 2, 3, 4, 5, 6, 7};
  if (!rule.starts_piece) {
    const table_steps steps = steps_of_table(rule.pattern);
    if (steps.count > 0) {
      origins = steps.states[steps.count - 1].origins;
    }
  }
  std::array<byte_edit, 8> edits{};
  for (std::size_t at = 0; at < rule.step; ++at) {
    edits[at].deleted = true;
  }
  for (std::size_t kept = 0; kept < rule.replacement_length; ++kept) {
    const std::size_t at = origins[kept];
    edits[at] = {false, static_cast<std::uint8_t>(rule.pattern.bytes[at] ^ rule.replacement[kept])};
  }
  return edits;
}

// The action byte of a deleted byte: a value that no change uses.
inline constexpr std::uint8_t deleted_mark = [] {
  std::array<bool, 256> used{};
  used[0] = true;
  for (const pass_rule& rule : pass_rules) {
    for (const byte_edit& edit : byte_edits(rule)) {
      used[edit.delta] = true;
    }
  }
  return static_cast<std::uint8_t>(std::ranges::find(used, false) - used.begin());
}();

// A byte that no pattern holds: what the pass reads past the end of a
// piece, so that no match reaches there.
inline constexpr char filler = [] {
  std::array<bool, 256> used{};
  for (const pass_rule& rule : pass_rules) {
    for (const char c : rule.pattern.view()) {
      used[static_cast<unsigned char>(c)] = true;
    }
  }
  return static_cast<char>(std::ranges::find(used, false) - used.begin());
}();

// A rule's action byte at each byte it consumes.
using rule_actions = std::array<std::uint8_t, longest_step>;

constexpr rule_actions actions_of(const pass_rule& rule) {
  rule_actions actions{};
  const auto edits = byte_edits(rule);
  for (std::size_t at = 0; at < longest_step; ++at) {
    actions[at] = edits[at].deleted ? deleted_mark : edits[at].delta;
  }
  return actions;
}

// Kind 0 is no rule; the others are numbered as the pass rules meet them.
struct edit_kinds {
  std::array<std::uint8_t, pass_rule_count> of_rule{};
  std::size_t count = 1;
  std::array<std::uint8_t, pass_rule_count + 1> steps{};
  std::array<rule_actions, pass_rule_count + 1> actions{};
};

inline constexpr edit_kinds kinds = [] {
  edit_kinds out;
  for (std::size_t rule = 0; rule < pass_rules.size(); ++rule) {
    const rule_actions actions = actions_of(pass_rules[rule]);
    std::size_t kind = 1;
    while (kind < out.count && (out.steps[kind] != pass_rules[rule].step || out.actions[kind] != actions)) {
      ++kind;
    }
    if (kind == out.count) {
      out.steps[kind] = pass_rules[rule].step;
      out.actions[kind] = actions;
      ++out.count;
    }
    out.of_rule[rule] = static_cast<std::uint8_t>(kind);
  }
  return out;
}();

// The pass rules grouped by their first two bytes, each group in the
// pass's order: only rules of one group can match at one position.
inline constexpr std::size_t most_rules_a_start = 4;

struct start_group_rules {
  std::array<std::size_t, most_rules_a_start> rules{};
  std::size_t count = 0;
};

struct rules_by_start {
  std::array<start_group_rules, pass_rule_count> groups{};
  std::size_t count = 0;
};

inline constexpr rules_by_start rule_starts = [] {
  rules_by_start out;
  for (std::size_t rule = 0; rule < pass_rules.size(); ++rule) {
    const auto same_start = [&](const start_group_rules& group) {
      const pass_rule& first = pass_rules[group.rules[0]];
      return first.start[0] == pass_rules[rule].start[0] && first.start[1] == pass_rules[rule].start[1];
    };
    std::size_t group = 0;
    while (group < out.count && !same_start(out.groups[group])) {
      ++group;
    }
    if (group == out.count) {
      ++out.count;
    }
    start_group_rules& rules = out.groups[group];
    rules.rules.at(rules.count++) = rule;
  }
  return out;
}();

// Whether some pattern can start `offset` bytes into a match of `rule`:
// where none can, what the rule consumes there needs no looking at.
constexpr bool can_start_inside(const pass_rule& rule, std::size_t offset) {
  return std::ranges::any_of(pass_rules, [&](const pass_rule& other) {
    const std::string_view inside = rule.pattern.view().substr(offset);
    const std::string_view start = other.pattern.view();
    return inside.substr(0, start.size()) == start.substr(0, inside.size());
  });
}

// The offsets behind a position at which a match may consume it and some
// other rule may start there; and those at which a match may edit it.
template <typename predicate>
constexpr auto offsets_where(predicate holds) {
  std::array<std::size_t, longest_step> offsets{};
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < longest_step; ++offset) {
    if (holds(offset)) {
      offsets[count++] = offset;
    }
  }
  return std::pair{offsets, count};
}

inline constexpr auto consuming_offsets = offsets_where([](std::size_t offset) {
  return offset > 0 && std::ranges::any_of(pass_rules, [&](const pass_rule& rule) {
           return rule.step > offset && can_start_inside(rule, offset);
         });
});

inline constexpr auto editing_offsets = offsets_where([](std::size_t offset) {
  return std::ranges::any_of(kinds.actions, [&](const rule_actions& actions) { return actions[offset] != 0; });
});

static_assert(kinds.count <= 16, "at most 15 kinds of rule edit: a byte shuffle looks a kind up among 16");
static_assert(deleted_mark != 0, "some byte value is left to mark a deleted byte");
static_assert(std::ranges::none_of(pass_rules,
                                   [](const pass_rule& rule) {
                                     return rule.pattern.view().find(filler) != std::string_view::npos;
                                   }),
              "some byte value is in no pattern, to read past the end of a piece");

// The same, as tables a byte shuffle indexes by kind.
using kind_table = std::array<std::uint8_t, 16>;

inline constexpr kind_table step_of_kind = [] {
  kind_table table{};
  std::copy_n(kinds.steps.begin(), kinds.count, table.begin());
  return table;
}();

inline constexpr std::array<kind_table, longest_step> action_of_kind = [] {
  std::array<kind_table, longest_step> tables{};
  for (std::size_t at = 0; at < longest_step; ++at) {
    for (std::size_t kind = 0; kind < kinds.count; ++kind) {
      tables[at][kind] = kinds.actions[kind][at];
    }
  }
  return tables;
}();

}  // namespace wendle::detail
