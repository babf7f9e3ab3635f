// The one pass over a text that every kernel makes; kernels differ only in
// how they find candidate positions. The pass works in place: it reads
// ahead of where it writes, and never writes at or past where it has yet
// to read, so the text it still has to look at is always as it came.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "candidate_starts.hpp"
#include "fused_rule.hpp"

#if defined(__GNUC__)
// The pass must be compiled into each kernel, with that kernel's
// instruction set, not called from it.
#define WENDLE_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define WENDLE_ALWAYS_INLINE inline
#endif

namespace wendle::detail {

template <std::size_t size>
WENDLE_ALWAYS_INLINE void copy_block(char* to, const char* from) {
  std::array<char, size> block;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
  std::memcpy(block.data(), from, size);
  std::memcpy(to, block.data(), size);
}

// Moves `count` bytes to a place no later than where they are. Each block
// is read before anything is written over it.
WENDLE_ALWAYS_INLINE void move_down(char* to, const char* from, std::size_t count) {
  if (count > 16) {
    std::array<char, 16> last;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
    std::memcpy(last.data(), from + count - 16, 16);
    for (std::size_t done = 0; done + 16 < count; done += 16) {
      copy_block<16>(to + done, from + done);
    }
    std::memcpy(to + count - 16, last.data(), 16);
  } else if (count >= 8) {
    std::array<char, 16> both;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
    std::memcpy(both.data(), from, 8);
    std::memcpy(both.data() + 8, from + count - 8, 8);
    std::memcpy(to, both.data(), 8);
    std::memcpy(to + count - 8, both.data() + 8, 8);
  } else if (count >= 4) {
    std::array<char, 8> both;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
    std::memcpy(both.data(), from, 4);
    std::memcpy(both.data() + 4, from + count - 4, 4);
    std::memcpy(to, both.data(), 4);
    std::memcpy(to + count - 4, both.data() + 4, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      to[i] = from[i];
    }
  }
}

// Up to eight bytes from `at`, as pack() lays them out; bytes past the end
// of the text read as zero, which no pattern holds.
WENDLE_ALWAYS_INLINE std::uint64_t load_window(const char* text, std::size_t at, std::size_t length) {
  std::uint64_t window = 0;
  if (at + 8 <= length) {
    std::memcpy(&window, text + at, 8);
  } else {
    std::memcpy(&window, text + at, length - at);
  }
  return window;
}

WENDLE_ALWAYS_INLINE void store_replacement(char* to, const pass_rule& rule) {
  const std::size_t length = rule.replacement_length;
  if (length >= 2) {
    std::memcpy(to, rule.replacement.data(), 2);
    std::memcpy(to + length - 2, rule.replacement.data() + length - 2, 2);
  } else {
    to[0] = rule.replacement[0];
  }
}

// With `pieces`, line feeds separate pieces and each piece has its own
// leading H; without, the text is one piece whatever it holds.
template <bool pieces>
class rewrite_pass {
 public:
  rewrite_pass(char* text, std::size_t length) : text_(text), length_(length) {
    if (length > 0 && text[0] == leading_h) {
      text[0] = leading_h_replacement;
    }
  }

  // Tries the rules that begin with the two bytes at `at`, in table
  // order, and applies the first that matches. There are always two: the
  // scans look only where a rule may begin.
  WENDLE_ALWAYS_INLINE void look_at(std::size_t at) {
    if (at < read_) {
      return;  // inside what an earlier match consumed
    }
    const auto first = static_cast<unsigned char>(text_[at]);
    if (!pieces && first == '\n') {
      return;
    }
    const unsigned slot = start_slot(first, static_cast<unsigned char>(text_[at + 1]));
    const std::uint64_t window = load_window(text_, at, length_);
    for (std::size_t i = slot_index[slot]; i < slot_index[slot + 1]; ++i) {
      const pass_rule& rule = pass_rules[i];
      if ((window & rule.pattern_mask) == rule.pattern_bits) {
        move_down(text_ + write_, text_ + read_, at - read_);
        write_ += at - read_;
        store_replacement(text_ + write_, rule);
        write_ += rule.replacement_length;
        read_ = at + rule.step;
        return;
      }
    }
  }

  // Closes up the rest of the text; returns its new length.
  WENDLE_ALWAYS_INLINE std::size_t finish() {
    move_down(text_ + write_, text_ + read_, length_ - read_);
    return write_ + (length_ - read_);
  }

  // Looks at each candidate from `from` to the end, one byte at a time.
  WENDLE_ALWAYS_INLINE void scan_rest(std::size_t from) {
    for (std::size_t at = from; at + 1 < length_; ++at) {
      const auto third = at + 2 < length_ ? static_cast<unsigned char>(text_[at + 2]) : 0;
      if (is_candidate(static_cast<unsigned char>(text_[at]), static_cast<unsigned char>(text_[at + 1]), third)) {
        look_at(at);
      }
    }
  }

  // Looks at each position whose bit is set in `candidates`.
  template <typename mask>
  WENDLE_ALWAYS_INLINE void look_at_each(std::size_t base, mask candidates) {
    for (; candidates != 0; candidates &= candidates - 1) {
      look_at(base + static_cast<std::size_t>(std::countr_zero(candidates)));
    }
  }

 private:
  char* text_;
  std::size_t length_;
  std::size_t read_ = 0;   // everything before this has been dealt with
  std::size_t write_ = 0;  // where the rewritten text ends
};

// The pass, with a scanner that gives a mask of the candidates among
// `width` positions, reading `width + 2` bytes.
template <typename scanner, bool pieces>
WENDLE_ALWAYS_INLINE std::size_t run_pass(char* text, std::size_t length) {
  rewrite_pass<pieces> pass(text, length);
  std::size_t at = 0;
  for (; at + scanner::width + 2 <= length; at += scanner::width) {
    pass.look_at_each(at, scanner::candidates(text + at));
  }
  pass.scan_rest(at);
  return pass.finish();
}

}  // namespace wendle::detail
