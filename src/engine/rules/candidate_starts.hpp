// Which positions of a text are worth a closer look: those where the byte
// and the two after it could begin a pass rule. Most bytes of prose begin
// no rule, so a scan that rules them out many at a time does most of the
// work of a pass.
//
// Each of the three bytes has a class, a set of bits, one per kind of
// start below; a position is a candidate when the three classes share a
// bit. The classes are looked up by the low and the high half of a byte,
// which a vector shuffle does for many bytes at once; so each kind's
// bytes at each place must be all the combinations of some low halves and
// some high halves. Where that lets more in (" s", "t", "h " also passes
// "#t(" and "pt`"), the closer look turns it away.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "candidate_starts.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "pass_rules.hpp"

namespace wendle::detail {

struct start_kind {
  std::string_view firsts;
  std::string_view seconds;
  std::string_view thirds;  // empty: any byte, for rules two bytes long
};

inline constexpr auto start_kinds = std::to_array<start_kind>({
    {"Tt", "h", ""},
    {" ", "hH", ""},
    {" ", "mM", "yY"},
    {" s", "t", "h "},
    {"i", "n", "g"},
    {"oO", "uU", ""},
    {"l", "a", "d"},
    {"\n", "H", ""},
});
static_assert(start_kinds.size() <= 8, "at most 8 kinds of start: a byte's class has one bit for each");

using nibble_table = std::array<std::uint8_t, 16>;

struct class_tables {
  nibble_table low;
  nibble_table high;

  [[nodiscard]] constexpr std::uint8_t of(unsigned char byte) const {
    return low[byte & 0x0fU] & high[byte >> 4U];
  }
};

constexpr class_tables make_class_tables(std::string_view start_kind::*place) {
  class_tables tables{};
  for (std::size_t kind = 0; kind < start_kinds.size(); ++kind) {
    const auto bit = static_cast<std::uint8_t>(1U << kind);
    const std::string_view bytes = start_kinds[kind].*place;
    if (bytes.empty()) {
      for (std::size_t half = 0; half < 16; ++half) {
        tables.low[half] |= bit;
        tables.high[half] |= bit;
      }
    }
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      tables.low[byte & 0x0fU] |= bit;
      tables.high[byte >> 4U] |= bit;
    }
  }
  return tables;
}

// Tables the scans read at run time are each translation unit's own: in
// position-independent code one shared between units is reached through
// the global offset table, a load more each time.
constexpr class_tables first_class = make_class_tables(&start_kind::firsts);
constexpr class_tables second_class = make_class_tables(&start_kind::seconds);
constexpr class_tables third_class = make_class_tables(&start_kind::thirds);

constexpr bool is_candidate(unsigned char first, unsigned char second, unsigned char third) {
  return (first_class.of(first) & second_class.of(second) & third_class.of(third)) != 0;
}

// A pass rule whose start the scan missed would never be applied. A rule
// two bytes long must pass whatever byte follows it, the end of the text
// (read as zero) included.
constexpr bool scan_finds(const pass_rule& rule) {
  if (rule.length > 2) {
    return is_candidate(pattern_byte(rule, 0), pattern_byte(rule, 1), pattern_byte(rule, 2));
  }
  for (unsigned third = 0; third < 256; ++third) {
    if (!is_candidate(pattern_byte(rule, 0), pattern_byte(rule, 1), static_cast<unsigned char>(third))) {
      return false;
    }
  }
  return true;
}
static_assert(std::ranges::all_of(pass_rules, scan_finds),
              "every pass rule's first bytes are in one kind of start: add them to one");

}  // namespace wendle::detail
