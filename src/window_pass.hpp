// The pass that works out every byte's fate at once, a block of positions
// at a time: what the pass rules that fire around a byte do to it. A
// kernel supplies the block step (its `lanes`); this drives it over the
// text, piece by piece where cuts split a long line, and finishes the text
// near its end, where a block would read past it.
//
// A block needs nothing but the bytes from its start to a pattern's
// length past its end, and what the block before it found (its history):
// which rules fired there, and which matches reach into this block.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_actions.hpp"
#include "rewrite_pass.hpp"
#include "wendle/wendle.hpp"

namespace wendle::detail {

// Where a piece that starts at `start` and holds no line feed ends at the
// latest, and where it does end; the one place a cut is decided.
constexpr std::size_t latest_cut(std::size_t start) { return start + max_piece_length; }
constexpr std::size_t cut_position(const char* /*text*/, std::size_t start, std::size_t /*length*/) {
  return latest_cut(start);
}

// The last bytes of a piece, from a copy that reads as filler past the
// end; the history goes on from the blocks before.
template <typename lanes, bool line_feeds_start_pieces>
WENDLE_ALWAYS_INLINE char* finish_piece(const char* from, std::size_t count, typename lanes::history& history,
                                        char* to) {
  constexpr std::size_t width = lanes::width;
  static_assert(longest_pattern <= width, "a pattern is no longer than the block that finds it");
  std::array<char, 3 * width> text;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
  text.fill(filler);
  std::memcpy(text.data(), from, count);
  std::array<char, 3 * width> rewritten;  // NOLINT(cppcoreguidelines-pro-type-member-init): written before read
  std::size_t written = 0;
  for (std::size_t at = 0; at < count; at += width) {
    const std::size_t left = count - at;
    const std::uint64_t valid = left >= width ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    written += lanes::template rewrite<line_feeds_start_pieces>(text.data() + at, history,
                                                                rewritten.data() + written, valid);
  }
  std::memcpy(to, rewritten.data(), written);
  return to + written;
}

// In place, `to` is `from`: each block writes no further than its own end,
// and only after it has read all it needs.
template <typename lanes, pass_mode mode>
// NOLINTNEXTLINE(readability-non-const-parameter): the pass writes through `to`
WENDLE_ALWAYS_INLINE std::size_t run_window_pass(const char* from, std::size_t length, char* to) {
  constexpr std::size_t width = lanes::width;
  constexpr std::size_t reach = width + longest_pattern - 1;  // what a block reads
  constexpr bool line_feeds_start_pieces = mode != pass_mode::line;
  char* out = to;
  for (std::size_t start = 0; start < length;) {
    auto history = lanes::start(from[start] == leading_h);
    std::size_t at = start;
    std::size_t piece = start;  // where the current piece starts
    std::size_t end = length;
    bool cut = false;
    for (;;) {
      std::size_t limit = mode == pass_mode::block ? std::min(length, latest_cut(piece)) : length;
      while (at + reach <= limit) {
        if (mode == pass_mode::block) {
          const std::uint64_t line_feeds = lanes::line_feeds(from + at);
          if (line_feeds != 0) {
            piece = at + static_cast<std::size_t>(std::bit_width(line_feeds));
            limit = std::min(length, latest_cut(piece));
          }
        }
        out += lanes::template rewrite<line_feeds_start_pieces>(from + at, history, out, ~std::uint64_t{0});
        at += width;
      }
      if (mode != pass_mode::block || latest_cut(piece) > length) {
        break;
      }
      // The piece may reach its longest before the end: unless a line
      // feed comes first, it is cut.
      const std::size_t from_here = std::max(at, piece);
      const void* line_feed = std::memchr(from + from_here, '\n', latest_cut(piece) - from_here);
      if (line_feed != nullptr) {
        piece = static_cast<std::size_t>(static_cast<const char*>(line_feed) - from) + 1;
        continue;
      }
      end = cut_position(from, piece, length);
      cut = true;
      break;
    }
    out = finish_piece<lanes, line_feeds_start_pieces>(from + at, end - at, history, out);
    if (!cut) {
      break;
    }
    *out++ = '\n';
    start = end;
  }
  return static_cast<std::size_t>(out - to);
}

}  // namespace wendle::detail
