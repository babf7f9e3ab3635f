// The rule table: the leading-H rule and the sixteen pattern rules, in the
// order in which they are applied. The order is behaviour: each rule sees
// the text that the rules before it left.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace wendle::detail {

// One character stored at an offset within a match.
struct overwrite {
  std::size_t offset;
  char value;
};

inline constexpr std::size_t no_deletion = static_cast<std::size_t>(-1);

// A pattern rule as written in the table: a pattern matched exactly, up to
// two overwrites within the match, then an optional deletion of one
// character of the match.
struct rewrite_rule {
  std::string_view pattern;
  std::array<overwrite, 2> overwrites{};
  std::size_t overwrite_count = 0;
  std::size_t deletion = no_deletion;
};

constexpr rewrite_rule store(std::string_view pattern, overwrite first) {
  return {pattern, {first, {}}, 1, no_deletion};
}
constexpr rewrite_rule store(std::string_view pattern, overwrite first, overwrite second) {
  return {pattern, {first, second}, 2, no_deletion};
}
constexpr rewrite_rule store_then_delete(std::string_view pattern, overwrite first,
                                         std::size_t deletion) {
  return {pattern, {first, {}}, 1, deletion};
}
constexpr rewrite_rule delete_only(std::string_view pattern, std::size_t deletion) {
  return {pattern, {}, 0, deletion};
}

// The leading-H rule, rule 0, comes before all of these: a capital H as
// the first character of a piece becomes an apostrophe. The pattern rules
// are numbered from 1 in the order below, as the docs and the compile-time
// checks number them.
inline constexpr char leading_h = 'H';
inline constexpr char leading_h_replacement = '\'';

inline constexpr auto pattern_rules = std::to_array<rewrite_rule>({
    store_then_delete("The ", {0, 'V'}, 1),     //  1  The   -> Ve
    store_then_delete("This ", {0, 'V'}, 1),    //  2  This  -> Vis
    store_then_delete("Th", {0, 'F'}, 1),       //  3  Th    -> F
    delete_only("ing ", 2),                     //  4  ing   -> in
    delete_only("st ", 1),                      //  5  st    -> s
    store_then_delete(" the ", {1, 'v'}, 2),    //  6  the   -> ve
    store_then_delete(" this ", {1, 'v'}, 2),   //  7  this  -> vis
    store_then_delete(" th", {1, 'f'}, 2),      //  8  th    -> f
    store_then_delete("th", {0, 'v'}, 1),       //  9  th    -> v
    store("ou", {0, 'a'}, {1, 'h'}),            // 10  ou    -> ah
    store("OU", {0, 'A'}, {1, 'H'}),            // 11  OU    -> AH
    store(" my ", {2, 'e'}),                    // 12  my    -> me
    store(" MY ", {2, 'E'}),                    // 13  MY    -> ME
    store("lady", {1, 'i'}),                    // 14  lady  -> lidy
    store(" h", {1, '\''}),                     // 15  h     -> '
    store(" H", {1, '\''}),                     // 16  H     -> '
});

}  // namespace wendle::detail
