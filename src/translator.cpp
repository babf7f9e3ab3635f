// The streaming filter: gathers input in a fixed block and rewrites each
// run of whole pieces in it at once; the unfinished piece at the end waits
// for the rest of its input.
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "kernel.hpp"
#include "piece_end.hpp"
#include "wendle/wendle.hpp"

namespace wendle {
namespace {

// Large enough that the rewriting and the writes of a big input go by in
// few, long runs; small enough to stay in cache.
constexpr std::size_t block_capacity = std::size_t{1} << 16;

}  // namespace

// Both buffers have room for the kernel to read and write a little past
// what it uses.
translator::translator(sink output)
    : output_(std::move(output)),
      block_(block_capacity + detail::block_overrun),
      rewritten_(detail::block_output_room(block_capacity)) {}

void translator::feed(std::string_view input) {
  while (!input.empty()) {
    const std::span<char> space = input_space();
    const std::size_t taken = std::min(input.size(), space.size());
    std::memcpy(space.data(), input.data(), taken);
    input.remove_prefix(taken);
    used_ += taken;
    if (used_ == block_capacity) {
      write_complete_pieces(false);
    }
  }
  write_complete_pieces(false);
}

// After write_complete_pieces the block holds at most one piece and the
// few bytes that settle where it ends, so there is always room.
char_span translator::input_space() noexcept {
  return {block_.data() + used_, block_capacity - used_};
}

void translator::commit(std::size_t count) {
  used_ += count;
  write_complete_pieces(false);
}

void translator::finish() {
  write_complete_pieces(true);
  // Whatever is left is one unfinished piece, shorter than the longest.
  if (used_ > 0) {
    block_[used_++] = '\n';
  }
  write_complete_pieces(true);
}

// The block always starts where a piece does. The whole pieces in it end
// after its last line feed, or, when the line after that is already long,
// at the last of its cuts that the input so far settles: a cut next to
// the limit can depend on bytes that have yet to arrive.
void translator::write_complete_pieces(bool input_ends) {
  const std::string_view held(block_.data(), used_);
  const std::size_t last_line_feed = held.rfind('\n');
  std::size_t complete = last_line_feed == std::string_view::npos ? 0 : last_line_feed + 1;
  while (used_ - complete >= max_piece_length) {
    const std::optional<std::size_t> piece = detail::piece_end(held.substr(complete), input_ends);
    if (!piece) {
      break;
    }
    complete += *piece;
  }
  if (complete == 0) {
    return;
  }
  const std::size_t length = detail::chosen_kernel().block(block_.data(), complete, rewritten_.data());
  output_(std::string_view(rewritten_.data(), length));
  std::memmove(block_.data(), block_.data() + complete, used_ - complete);
  used_ -= complete;
}

std::string translate(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / detail::shortest_cut_piece + 1);
  translator filter([&out](std::string_view rewritten) { out.append(rewritten); });
  filter.feed(text);
  filter.finish();
  return out;
}

}  // namespace wendle
