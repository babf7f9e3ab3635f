// The one pass over a text that every kernel makes; kernels differ only in
// how they find candidate positions. The pass works in place: it reads
// ahead of where it writes, and never writes at or past where it has yet
// to read, so the text it still has to look at is always as it came.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "candidate_starts.hpp"
#include "kernel.hpp"
#include "piece_end.hpp"
#include "slot_layout.hpp"
#include "wendle/wendle.hpp"

#if defined(__GNUC__)
// The pass must be compiled into each kernel, with that kernel's
// instruction set, not called from it.
#define WENDLE_ALWAYS_INLINE [[gnu::always_inline]] inline
#define WENDLE_NEVER_INLINE [[gnu::noinline]] inline
#else
#define WENDLE_ALWAYS_INLINE inline
#define WENDLE_NEVER_INLINE inline
#endif

namespace wendle::detail {

template <std::size_t size>
WENDLE_ALWAYS_INLINE void copy_block(char* to, const char* from) {
  std::array<char, size> block;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
  std::memcpy(block.data(), from, size);
  std::memcpy(to, block.data(), size);
}

// Moves `count` bytes, from `size` to twice that, as two blocks that may
// overlap, both read before either is written.
template <std::size_t size>
WENDLE_ALWAYS_INLINE void move_two_blocks(char* to, const char* from, std::size_t count) {
  std::array<char, 2 * size> both;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
  std::memcpy(both.data(), from, size);
  std::memcpy(both.data() + size, from + count - size, size);
  std::memcpy(to, both.data(), size);
  std::memcpy(to + count - size, both.data() + size, size);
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
    move_two_blocks<8>(to, from, count);
  } else if (count >= 4) {
    move_two_blocks<4>(to, from, count);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      to[i] = from[i];
    }
  }
}

// Copies `count` bytes between separate buffers in whole blocks of 64,
// reading and writing up to 63 bytes past the end: the same few moves for
// the short runs between edits, whatever their length.
inline constexpr std::size_t copy_overrun = block_overrun;
static_assert(copy_overrun >= std::tuple_size_v<decltype(pass_rule::replacement)>,
              "a replacement is written whole within the 64 bytes a copy may overrun");

WENDLE_ALWAYS_INLINE void copy_over(char* to, const char* from, std::size_t count) {
  copy_block<copy_overrun>(to, from);
  for (std::size_t done = copy_overrun; done < count; done += copy_overrun) {
    copy_block<copy_overrun>(to + done, from + done);
  }
}

// Up to eight bytes from `at`, as pack() lays them out; bytes past the end
// of the text read as zero, which no pattern holds.
WENDLE_ALWAYS_INLINE std::uint64_t load_window(const char* text, std::size_t at, std::size_t length) {
  std::array<char, 8> bytes{};
  if (at + 8 <= length) {
    std::memcpy(bytes.data(), text + at, 8);
  } else {
    for (std::size_t i = 0; at + i < length; ++i) {
      bytes[i] = text[at + i];
    }
  }
  std::uint64_t window = 0;
  std::memcpy(&window, bytes.data(), 8);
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

// Where a piece of `text` that reaches its longest at `limit` ends, the
// whole text read. Out of line, for it would crowd the pass's loops; and
// called only where the byte before the limit is not ASCII, since an ASCII
// byte there ends no character that goes on past the limit.
WENDLE_NEVER_INLINE std::size_t cut_in_utf8(const char* text, std::size_t limit, std::size_t length) {
  const std::size_t start = limit - max_piece_length;
  return start + *piece_end(std::string_view(text + start, length - start), true);
}

WENDLE_ALWAYS_INLINE std::size_t cut_position(const char* text, std::size_t limit, std::size_t length) {
  return static_cast<unsigned char>(text[limit - 1]) < 0x80 ? limit : cut_in_utf8(text, limit, length);
}

// What a pass takes its text to be.
enum class pass_mode {
  line,    // one piece, whatever it holds; rewritten in place
  pieces,  // pieces separated by line feeds; rewritten in place
  block,   // input as read: pieces end after a line feed or where
           // piece_end cuts them, and each cut gets a line feed of its own;
           // rewritten into a second buffer, for the cuts add bytes
};

// A matcher finds the first of a slot's rules that matches: first_match,
// or a kernel's own that tests the rules all at once.
struct plain_matcher {
  WENDLE_ALWAYS_INLINE static const pass_rule& first_match(std::uint64_t window, unsigned slot) {
    return detail::first_match(window, slot);
  }
};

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
  WENDLE_ALWAYS_INLINE void look_at_window(std::size_t base, std::size_t width, mask candidates,
                                           mask line_feeds) {
    if (mode == pass_mode::block && base + width + 8 > next_cut_) {
      // The current piece reaches its longest in or just after these
      // positions, unless a line feed ends it first.
      const std::size_t cut_at = next_cut_ - base;
      const mask before_cut = cut_at >= width ? ~mask{0} : static_cast<mask>((mask{1} << cut_at) - 1);
      if ((line_feeds & before_cut) == 0) {
        look_at_each(base, candidates & before_cut, next_cut_);
        if (cut_at < width) {
          cut(next_cut_);
          look_at_each(base, candidates & static_cast<mask>(~before_cut), length_);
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
        if (at == next_cut_) {
          cut(at);
        }
        if (from_[at] == '\n') {
          next_cut_ = at + 1 + max_piece_length;
        }
      }
      const std::size_t end = mode == pass_mode::block && next_cut_ < length_ ? next_cut_ : length_;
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
    if (mode == pass_mode::block && length_ > 0 && from_[length_ - 1] != '\n') {
      to_[write_++] = '\n';  // the last piece has no line feed of its own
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
      next_cut_ = base + static_cast<std::size_t>(std::bit_width(line_feeds)) + max_piece_length;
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
    next_cut_ = at + max_piece_length;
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
  std::size_t next_cut_ = 0;  // where the current piece ends unless a line feed comes first
};

template <typename mask>
struct scan_masks {
  mask candidates;
  mask line_feeds;
};

// The pass, with a scanner that gives masks of the candidates and of the
// line feeds among `width` positions, reading `width + 2` bytes, and
// names the matcher to use.
template <typename scanner, pass_mode mode>
// NOLINTNEXTLINE(readability-non-const-parameter): the pass writes through `to`
WENDLE_ALWAYS_INLINE std::size_t run_pass(const char* from, std::size_t length, char* to) {
  rewrite_pass<mode, typename scanner::matcher> pass(from, length, to);
  std::size_t at = 0;
  for (; at + scanner::width + 2 <= length; at += scanner::width) {
    const auto masks = scanner::scan(from + at);
    pass.look_at_window(at, scanner::width, masks.candidates, masks.line_feeds);
  }
  pass.step_through(at, length);
  return pass.finish();
}

// The portable pass: every position one at a time.
template <pass_mode mode>
// NOLINTNEXTLINE(readability-non-const-parameter): the pass writes through `to`
WENDLE_ALWAYS_INLINE std::size_t run_scalar_pass(const char* from, std::size_t length, char* to) {
  rewrite_pass<mode> pass(from, length, to);
  pass.step_through(0, length);
  return pass.finish();
}

}  // namespace wendle::detail
