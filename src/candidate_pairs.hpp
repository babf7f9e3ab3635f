// Which positions of a text are worth a closer look: those where the byte
// and the one after it could begin a pass rule. Most bytes of prose begin
// no rule, so a scan that rules them out many at a time does most of the
// work of a pass.
//
// A byte's class is a set of bits, one per group of pairs below; a pair is
// a candidate when the first byte's first-class and the second byte's
// second-class share a bit. The classes are looked up by the low and the
// high half of the byte, which a vector shuffle does for many bytes at
// once; so each group's bytes must be all the combinations of some low
// halves and some high halves (" s" and "t" also let "#t" and "pt" in,
// which the closer look turns away).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "fused_rule.hpp"

namespace wendle::detail {

struct pair_group {
  std::string_view firsts;
  std::string_view seconds;
};

inline constexpr std::array<pair_group, 8> pair_groups = {{
    {"Tt", "h"},
    {" ", "hHmM"},
    {" s", "t"},
    {"i", "n"},
    {"o", "u"},
    {"O", "U"},
    {"l", "a"},
    {"\n", "H"},
}};

using nibble_table = std::array<std::uint8_t, 16>;

struct class_tables {
  nibble_table low;
  nibble_table high;

  [[nodiscard]] constexpr std::uint8_t of(unsigned char byte) const {
    return low[byte & 0x0fU] & high[byte >> 4U];
  }
};

constexpr class_tables make_class_tables(bool firsts) {
  class_tables tables{};
  for (std::size_t group = 0; group < pair_groups.size(); ++group) {
    const auto bit = static_cast<std::uint8_t>(1U << group);
    for (const char c : firsts ? pair_groups[group].firsts : pair_groups[group].seconds) {
      const auto byte = static_cast<unsigned char>(c);
      tables.low[byte & 0x0fU] |= bit;
      tables.high[byte >> 4U] |= bit;
    }
  }
  return tables;
}

inline constexpr class_tables first_class = make_class_tables(true);
inline constexpr class_tables second_class = make_class_tables(false);

constexpr bool is_candidate(unsigned char first, unsigned char second) {
  return (first_class.of(first) & second_class.of(second)) != 0;
}

// A pass rule whose start the scan missed would never be applied.
static_assert(std::ranges::all_of(pass_rules, [](const pass_rule& rule) {
  const std::uint64_t bits = rule.pattern_bits;
  const auto byte = [bits](unsigned i) {
    return static_cast<unsigned char>(
        std::endian::native == std::endian::little ? bits >> (8 * i) : bits >> (8 * (7 - i)));
  };
  return is_candidate(byte(0), byte(1));
}));

}  // namespace wendle::detail
