// The block pass in lanes: every position of a stride of input worked out
// at once from the window of bytes around it (lanes.hpp), the dropped
// bytes squeezed out, and the strides written one after another. A kernel
// supplies `lanes`, which rewrites `width` positions; this file
// deals with what a stride cannot see for itself: the start of the input,
// its end, and the cuts in long lines.
//
// A cut is a line feed the pass adds; so the text is rewritten as if that
// line feed were in the input. Around a cut, and at either end, the
// window is copied into a small buffer that holds what the lanes should
// see: line feeds before the start, zeros past the end, and the added line
// feed at the cut.
#pragma once

// The pass is compiled with the instruction set of the lanes it is given,
// so that they are built into it, not called once a stride: a kernel
// includes this file inside its target region (target_*_begin.hpp).
#ifndef WENDLE_TARGET_REGION
#error "generic/lane_pass.hpp is included inside a kernel's target region"
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_moves.hpp"
#include "inlining.hpp"
#include "lane_window.hpp"
#include "pass_mode.hpp"
#include "utf8_cut.hpp"
#include "wendle/wendle.hpp"

namespace wendle::detail {

// How far before the limit a cut may fall, when it keeps a UTF-8 character whole.
inline constexpr std::size_t cut_moves_back = max_piece_length - shortest_cut_piece;

// `lanes`, given to each pass, gives:
//   width: how many positions a stride holds;
//   stride: a stride worked out, with `line_feeds`, a mask of the line
//     feeds among its positions;
//   work_out(at, dropped): works out the `width` positions from `at`,
//     reading lanes_behind bytes before and lanes_ahead bytes past them,
//     and leaving out the positions whose bits are set in `dropped`;
//   write(stride, to): writes the stride at `to`, possibly with up to
//     `width` bytes of overrun, and returns where it ends.
template <typename lanes>
class lane_pass {
 public:
  lane_pass(lanes with, const char* from, std::size_t length, char* to)
      : lanes_(with), from_(from), length_(length), out_(to), to_(to) {}

  WENDLE_ALWAYS_INLINE std::size_t run() {
    while (at_ < length_) {
      if (in_the_clear()) {
        run_strides();
      } else {
        edge_step();
      }
    }
    if (lacks_final_line_feed(from_, length_)) {
      *out_++ = '\n';
    }
    return static_cast<std::size_t>(out_ - to_);
  }

 private:
  static constexpr std::size_t width = lanes::width;
  using stride = typename lanes::stride;
  using mask = decltype(stride::line_feeds);

  // The most positions an edge step rewrites: past a cut as far off as the
  // next stride can see.
  static constexpr std::size_t most_positions =
      (width + lanes_ahead + cut_moves_back + 1 + lanes_behind + width - 1) / width * width;
  static constexpr std::size_t window_room = lanes_behind + most_positions + lanes_ahead;

  // The common edge, a cut in a long line well inside the input: the same
  // as edge_step, with copies of a fixed size, which cost a few moves: in
  // whole 16 bytes, as far as the last stride's window reaches.
  static constexpr std::size_t cut_copy = (most_positions + lanes_ahead + 15) / 16 * 16;

  // Whether the stride at at_ can be read where it lies: its window is
  // inside the input, and no cut falls within its reach.
  [[nodiscard]] WENDLE_ALWAYS_INLINE bool in_the_clear() const {
    return at_ >= lanes_behind && at_ + width + lanes_ahead <= length_ &&
           at_ + width + lanes_ahead + cut_moves_back <= limit_;
  }

  // A few strides are worked out before any is written. Writing a stride
  // waits on all of its working out; with the writes held back, the
  // processor works out the next strides meanwhile.
  static constexpr std::size_t strides_ahead = 8;

  WENDLE_ALWAYS_INLINE void run_strides() {
    std::array<stride, strides_ahead> strides;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled below
    std::size_t count = 0;
    do {
      strides[count] = lanes_.work_out(from_ + at_, 0);
      note_line_feeds(strides[count].line_feeds, at_);
      ++count;
      at_ += width;
    } while (count < strides_ahead && in_the_clear());
    for (std::size_t i = 0; i < count; ++i) {
      out_ = lanes_.write(strides[i], out_);
    }
  }

  WENDLE_ALWAYS_INLINE mask rewrite(const char* at, mask dropped) {
    const stride result = lanes_.work_out(at, dropped);
    out_ = lanes_.write(result, out_);
    return result.line_feeds;
  }

  // The line feed at the highest set bit of `line_feeds`, whose first
  // position is `base`, ends a piece.
  WENDLE_ALWAYS_INLINE void note_line_feeds(mask line_feeds, std::size_t base) {
    if (line_feeds != 0) {
      limit_ = base + width - static_cast<std::size_t>(std::countl_zero(line_feeds)) + max_piece_length;
    }
  }

  // Where the current piece is cut, if it is cut before the end and no
  // line feed ends it first; length_ when it is not.
  // Only a cut the next stride can see counts here; a later one waits.
  [[nodiscard]] WENDLE_ALWAYS_INLINE std::size_t next_cut() const {
    if (limit_ >= length_ || limit_ > at_ + width + lanes_ahead + cut_moves_back ||
        std::memchr(from_ + at_, '\n', limit_ - at_) != nullptr) {
      return length_;
    }
    return cut_position(from_, limit_, length_);
  }

  // Rewrites the positions from at_ through a copy of their window: one
  // stride, or, with a cut in reach, as many as take the lanes past it so
  // that the strides after look back at none of the text before it.
  WENDLE_ALWAYS_INLINE void edge_step() {
    const std::size_t at = at_;
    const std::size_t cut = next_cut();
    const bool cuts = cut < length_;
    if (cuts && at >= lanes_behind && cut + cut_copy <= length_) {
      cut_step(cut);
      return;
    }
    const std::size_t positions =
        cuts ? (cut - at + 1 + lanes_behind + width - 1) / width * width : width;
    // Zeros for what lies past the end, which no pattern holds; line feeds
    // for what lies before the start, where a piece has just ended.
    std::array<char, window_room> window{};
    const std::size_t before = std::min(at, lanes_behind);
    std::fill_n(window.begin(), lanes_behind - before, '\n');
    char* const start = window.data() + lanes_behind;
    const std::size_t end = std::min(length_, at + positions + lanes_ahead - (cuts ? 1 : 0));
    if (cuts) {
      std::memcpy(start - before, from_ + at - before, cut - at + before);
      start[cut - at] = '\n';
      std::memcpy(start + (cut - at) + 1, from_ + cut, end - cut);
    } else {
      std::memcpy(start - before, from_ + at - before, end - at + before);
    }
    // Past the end the lanes read zeros, which no pattern holds.
    const std::size_t present = length_ - at + (cuts ? 1 : 0);
    for (std::size_t offset = 0; offset < positions; offset += width) {
      const mask past_end = present >= offset + width ? 0
                            : present <= offset   ? ~mask{0}
                                                  : static_cast<mask>(~mask{0} << (present - offset));
      const mask line_feeds = rewrite(start + offset, past_end) & ~past_end;
      if (line_feeds != 0) {
        const std::size_t last = offset + width - 1 - static_cast<std::size_t>(std::countl_zero(line_feeds));
        const std::size_t real = at + last - (cuts && last >= cut - at ? 1 : 0);
        limit_ = real + 1 + max_piece_length;
      }
    }
    at_ += positions - (cuts ? 1 : 0);
  }

  WENDLE_ALWAYS_INLINE void cut_step(std::size_t cut) {
    const std::size_t at = at_;
    const std::size_t positions = (cut - at + 1 + lanes_behind + width - 1) / width * width;
    std::array<char, lanes_behind + most_positions + cut_copy> window;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled below
    copy_fixed<lanes_behind + most_positions>(window.data(), from_ + at - lanes_behind);
    char* const start = window.data() + lanes_behind;
    start[cut - at] = '\n';
    copy_fixed<cut_copy>(start + (cut - at) + 1, from_ + cut);
    static_assert(most_positions + lanes_ahead <= cut_copy, "the copy after the cut reaches past the last stride's window");
    for (std::size_t offset = 0; offset < positions; offset += width) {
      const mask line_feeds = rewrite(start + offset, 0);
      if (line_feeds != 0) {
        const std::size_t last = offset + width - 1 - static_cast<std::size_t>(std::countl_zero(line_feeds));
        limit_ = at + last - (last >= cut - at ? 1 : 0) + 1 + max_piece_length;
      }
    }
    at_ += positions - 1;
  }

  lanes lanes_;
  const char* from_;
  std::size_t length_;
  char* out_;
  char* to_;
  std::size_t at_ = 0;
  std::size_t limit_ = max_piece_length;  // where the current piece is cut unless a line feed comes first
};

template <typename lanes>
// NOLINTNEXTLINE(readability-non-const-parameter): the pass writes through `to`
WENDLE_ALWAYS_INLINE std::size_t run_lane_pass(lanes with, const char* from, std::size_t length, char* to) {
  return lane_pass<lanes>(with, from, length, to).run();
}

}  // namespace wendle::detail
