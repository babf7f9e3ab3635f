// How a pass finds the rule to apply at a position: the window of bytes
// from there, and the first of the position's slot's rules that matches it.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "rule_matcher.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "inlining.hpp"
#include "pass_rules.hpp"
#include "slot_layout.hpp"

namespace wendle::detail {

// Up to window_length bytes from `at`, as pack() lays them out; bytes past
// the end of the text read as zero, which no pattern holds.
WENDLE_ALWAYS_INLINE std::uint64_t load_window(const char* text, std::size_t at, std::size_t length) {
  static_assert(window_length == sizeof(std::uint64_t), "a window is loaded as one 64-bit word");
  std::array<char, window_length> bytes{};
  if (at + window_length <= length) {
    std::memcpy(bytes.data(), text + at, window_length);
  } else {
    for (std::size_t i = 0; at + i < length; ++i) {
      bytes[i] = text[at + i];
    }
  }
  std::uint64_t window = 0;
  std::memcpy(&window, bytes.data(), window_length);
  return window;
}

// A matcher finds the first of a slot's rules that matches: first_match,
// or a kernel's own that tests the rules all at once.
struct plain_matcher {
  WENDLE_ALWAYS_INLINE static const pass_rule& first_match(std::uint64_t window, unsigned slot) {
    return detail::first_match(window, slot);
  }
};

}  // namespace wendle::detail
