// A text may begin with the UTF-8 byte-order mark, as files saved by some
// editors do. The mark passes through as it is, and the leading-H rule
// applies to the character after it, so that the text is respelled as it
// would be without the mark. Only the start of a text counts: a mark
// anywhere else is three ordinary bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "rewrite_rule.hpp"

namespace wendle::detail {

inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Where the leading H stands in a text that begins with the mark.
inline constexpr std::size_t h_after_mark_at = byte_order_mark.size();

// Whether `text` begins with the mark and then a capital H.
constexpr bool has_h_after_mark(std::string_view text) {
  return text.size() > h_after_mark_at && text.substr(0, h_after_mark_at) == byte_order_mark &&
         text[h_after_mark_at] == leading_h;
}

// No match of any pattern rule covers the mark or the character after it:
// the patterns are ASCII, so none begins inside the mark, and none begins
// with the H or with what it becomes. So the pattern rules leave the first
// four bytes where they were, and the leading H after the mark can be
// applied to the rewritten text, at the same place, by whoever knows that
// the text starts there.
static_assert(std::ranges::all_of(pattern_rules,
                                  [](const rewrite_rule& rule) {
                                    return std::ranges::all_of(rule.pattern,
                                                               [](char c) { return (c & 0x80) == 0; }) &&
                                           rule.pattern.front() != leading_h &&
                                           rule.pattern.front() != leading_h_replacement;
                                  }),
              "a pattern rule could reach the leading H after a byte-order mark");

// Applies the leading H after the mark to `rewritten`, the rewriting of a
// text for which has_h_after_mark held.
inline void apply_h_after_mark(char* rewritten) { rewritten[h_after_mark_at] = leading_h_replacement; }

}  // namespace wendle::detail
