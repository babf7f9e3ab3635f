// The streaming filter: cuts the input into pieces, gathers whole pieces
// in a fixed block, and rewrites and hands out the block as it fills.
#include <algorithm>
#include <cstring>
#include <utility>

#include "wendle/wendle.hpp"

namespace wendle {
namespace {

// Large enough that the rewriting and the writes of a big input go by in
// few, long runs; small enough to stay in cache.
constexpr std::size_t block_capacity = std::size_t{1} << 16;

}  // namespace

translator::translator(sink output) : output_(std::move(output)), block_(block_capacity) {}

void translator::feed(std::string_view input) {
  while (!input.empty()) {
    // Room for the longest run take_run can make: a whole piece and the
    // line feed that ends it at a cut.
    if (block_.size() - used_ < max_piece_length + 1) {
      write_complete_pieces();
    }
    take_run(input);
  }
  write_complete_pieces();
}

void translator::finish() {
  if (column_ > 0) {
    block_[used_++] = '\n';
    column_ = 0;
  }
  write_complete_pieces();
}

// Moves input into the block up to the end of the current piece: after a
// line feed, when the piece reaches its longest, or at the end of the
// input. A piece cut at its longest gets a line feed of its own.
void translator::take_run(std::string_view& input) {
  const std::size_t limit = std::min(max_piece_length - column_, input.size());
  const void* line_feed = std::memchr(input.data(), '\n', limit);
  std::size_t taken = limit;
  if (line_feed != nullptr) {
    taken = static_cast<std::size_t>(static_cast<const char*>(line_feed) - input.data()) + 1;
  }
  std::memcpy(block_.data() + used_, input.data(), taken);
  used_ += taken;
  input.remove_prefix(taken);

  if (line_feed != nullptr) {
    column_ = 0;
  } else {
    column_ += taken;
    if (column_ == max_piece_length) {
      block_[used_++] = '\n';
      column_ = 0;
    }
  }
}

// Rewrites and hands out every complete piece; the unfinished piece, if
// any, moves to the front of the block to wait for the rest of its input.
void translator::write_complete_pieces() {
  const std::size_t complete = used_ - column_;
  if (complete == 0) {
    return;
  }
  const std::size_t length = rewrite_pieces(block_.data(), complete);
  output_(std::string_view(block_.data(), length));
  std::memmove(block_.data(), block_.data() + complete, column_);
  used_ = column_;
}

std::string translate(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / max_piece_length + 1);
  translator filter([&out](std::string_view rewritten) { out.append(rewritten); });
  filter.feed(text);
  filter.finish();
  return out;
}

}  // namespace wendle
