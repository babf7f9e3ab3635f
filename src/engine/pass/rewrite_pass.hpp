// The one pass over a text that every kernel makes; kernels differ only in
// how they find candidate positions. The pass works in place: it reads
// ahead of where it writes, and never writes at or past where it has yet
// to read, so the text it still has to look at is always as it came.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "rewrite_pass.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "byte_moves.hpp"
#include "candidate_starts.hpp"
#include "inlining.hpp"
#include "pass_mode.hpp"
#include "pass_rules.hpp"
#include "rule_matcher.hpp"
#include "slot_layout.hpp"
#include "utf8_cut.hpp"
#include "wendle/wendle.hpp"

namespace wendle::detail {

static_assert(copy_overrun >= std::tuple_size_v<decltype(pass_rule::replacement)>,
              "a replacement is written whole within the bytes a copy may overrun");

// Writes a replacement in place: two moves of two bytes, which overlap for
// a replacement of three, and never a byte past its end, which in place is
// text still to be read.
WENDLE_ALWAYS_INLINE void store_replacement(char* to, const pass_rule& rule) {
  const std::size_t length = rule.replacement_length;
  if (length >= 2) {
    std::memcpy(to, rule.replacement.data(), 2);
    std::memcpy(to + length - 2, rule.replacement.data() + length - 2, 2);
  } else {
    to[0] = rule.replacement[0];
  }
}

template <pass_mode mode, typename matcher = plain_matcher>
class rewrite_pass {
 public:
  // In place, `to` is `from`: the pass writes only behind where it reads,
  // so it always reads text as it came.
  rewrite_pass(const char* from, std::size_t length, char* to) : from_(from), to_(to), length_(length) {
    start_piece(0);
  }

  // Tries the rules that begin with the two bytes at `at`, in table
  // order, and applies the first that matches; `end` is where the piece
  // may end at the latest. There are always two bytes: the scans look only
  // where a rule may begin. A position inside what an earlier match
  // consumed, or where no rule matches, gets no_rule; writing into a
  // second buffer, that is applied like any other, so that the pass does
  // not branch on what it finds.
  WENDLE_ALWAYS_INLINE void look_at(std::size_t at, std::size_t end) {
    const auto first = static_cast<unsigned char>(from_[at]);
    if (mode == pass_mode::line && first == '\n') {
      return;  // in one piece, a line feed starts no piece and no rule
    }
    const unsigned slot = start_slot(first, static_cast<unsigned char>(from_[at + 1]));
    const pass_rule& found = matcher::first_match(load_window(from_, at, end), slot);
    const bool consumed = at < read_;
    const pass_rule& rule = consumed ? no_rule : found;
    if (mode != pass_mode::block && rule.step == 0) {
      return;  // in place, nothing may be written here
    }
    const std::size_t start = consumed ? read_ : at;
    copy_up_to(start);
    write_replacement(rule);
    read_ = start + rule.step;
  }

  // Looks at each candidate among the `width` positions at `base`, whose
  // bits are set in `candidates`, and notes where the line feeds among
  // them end pieces.
  template <typename mask>
  WENDLE_ALWAYS_INLINE void look_at_candidates(std::size_t base, std::size_t width, mask candidates,
                                               mask line_feeds) {
    if (mode == pass_mode::block && base + width + window_length > limit_) {
      // The current piece reaches its longest in or just after these
      // positions, unless a line feed ends it first.
      const std::size_t cut_at = limit_ - base;
      const mask before_cut = cut_at >= width ? ~mask{0} : static_cast<mask>((mask{1} << cut_at) - 1);
      if ((line_feeds & before_cut) == 0) {
        look_at_each(base, static_cast<mask>(candidates & before_cut), limit_);
        if (cut_at < width) {
          cut(limit_);
          look_at_each(base, static_cast<mask>(candidates & ~before_cut), length_);
        }
        note_line_feeds(base, line_feeds);
        return;
      }
    }
    look_at_each(base, candidates, length_);
    note_line_feeds(base, line_feeds);
  }

  // Deals with the positions from `from` to `to` one byte at a time.
  WENDLE_ALWAYS_INLINE void step_through(std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) {
      if (mode == pass_mode::block) {
        if (at == limit_) {
          cut(at);
        }
        if (from_[at] == '\n') {
          limit_ = at + 1 + max_piece_length;
        }
      }
      const std::size_t end = mode == pass_mode::block && limit_ < length_ ? limit_ : length_;
      if (at + 1 < end) {
        const auto third = at + 2 < end ? static_cast<unsigned char>(from_[at + 2]) : 0;
        if (is_candidate(static_cast<unsigned char>(from_[at]), static_cast<unsigned char>(from_[at + 1]),
                         third)) {
          look_at(at, end);
        }
      }
    }
  }

  // Writes the rest of the text; returns the length of what was written.
  WENDLE_ALWAYS_INLINE std::size_t finish() {
    copy_up_to(length_);
    if (mode == pass_mode::block && lacks_final_line_feed(from_, length_)) {
      to_[write_++] = '\n';
    }
    return write_;
  }

 private:
  template <typename mask>
  WENDLE_ALWAYS_INLINE void look_at_each(std::size_t base, mask candidates, std::size_t end) {
    for (; candidates != 0; candidates &= candidates - 1) {
      look_at(base + static_cast<std::size_t>(std::countr_zero(candidates)), end);
    }
  }

  // The last line feed among the positions at `base` ends a piece.
  template <typename mask>
  WENDLE_ALWAYS_INLINE void note_line_feeds(std::size_t base, mask line_feeds) {
    if (mode == pass_mode::block && line_feeds != 0) {
      limit_ = base + static_cast<std::size_t>(std::bit_width(line_feeds)) + max_piece_length;
    }
  }

  // Brings the text from where the pass has read to `at` across.
  WENDLE_ALWAYS_INLINE void copy_up_to(std::size_t at) {
    if (mode == pass_mode::block) {
      copy_over(to_ + write_, from_ + read_, at - read_);
    } else {
      move_down(to_ + write_, from_ + read_, at - read_);
    }
    write_ += at - read_;
    read_ = at;
  }

  WENDLE_ALWAYS_INLINE void write_replacement(const pass_rule& rule) {
    if (mode == pass_mode::block) {
      std::memcpy(to_ + write_, rule.replacement.data(), rule.replacement.size());
    } else {
      store_replacement(to_ + write_, rule);
    }
    write_ += rule.replacement_length;
  }

  // A piece starts at `at`: its first character may be a leading H.
  WENDLE_ALWAYS_INLINE void start_piece(std::size_t at) {
    limit_ = at + max_piece_length;
    if (at < length_ && from_[at] == leading_h) {
      copy_up_to(at);
      to_[write_++] = leading_h_replacement;
      read_ = at + 1;
    }
  }

  // The piece reached its longest at `limit`, and ends there or just
  // before a UTF-8 character the limit would split. No pattern holds such
  // a character's bytes, so what the pass did up to the limit stands
  // either way.
  static_assert(std::ranges::none_of(pass_rules,
                                     [](const pass_rule& rule) {
                                       return (rule.pattern_bits & 0x8080808080808080U) != 0;
                                     }),
                "no pattern holds a byte of 80 or above, which a UTF-8 character is made of");
  WENDLE_ALWAYS_INLINE void cut(std::size_t limit) {
    const std::size_t at = cut_position(from_, limit, length_);
    copy_up_to(at);
    to_[write_++] = '\n';
    start_piece(at);
  }

  const char* from_;
  char* to_;
  std::size_t length_;
  std::size_t read_ = 0;   // everything before this has been dealt with
  std::size_t write_ = 0;  // where the rewritten text ends
  std::size_t limit_ = 0;  // where the current piece ends unless a line feed comes first
};

}  // namespace wendle::detail
