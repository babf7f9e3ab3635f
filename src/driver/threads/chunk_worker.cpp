#include "chunk_worker.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "descriptor.hpp"
#include "positioned_read.hpp"

namespace wendle::file {
namespace {

// How far past its limit a chunk's last read reaches before it reads on in
// full blocks: a line feed is almost always this close, and whatever is
// read past it is read again by the next chunk.
constexpr std::int64_t read_past_limit = 1024;

std::size_t at_most(std::size_t size, std::int64_t bound) {
  return static_cast<std::size_t>(std::min(static_cast<std::int64_t>(size), bound));
}

}  // namespace

chunk_worker::chunk_worker(const chunk_plan& plan, chunk_order& order)
    : plan_(plan),
      order_(order),
      filter_([this](std::string_view text) { take(text); }),
      held_(std::make_unique_for_overwrite<char[]>(  // NOLINT(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
          plan.output_capacity)),
      held_capacity_(plan.output_capacity) {}

void chunk_worker::run() {
  while (const std::optional<std::size_t> chunk = order_.claim()) {
    if (!rewrite(*chunk)) {
      return;
    }
  }
}

// Rewrites a chunk as far as it can before its turn, then the rest.
// Returns false once the run has ended.
bool chunk_worker::rewrite(std::size_t chunk) {
  chunk_ = chunk;
  at_turn_ = false;
  const std::int64_t limit = plan_.limit(chunk);
  read_stop stop;
  std::size_t pending = 0;
  start_.reset();
  if (chunk == 0) {
    start_ = plan_.origin;
  } else if (const std::optional<found_start> found = find_start(chunk)) {
    start_ = found->offset;
    pending = found->pending;
  }
  if (start_) {
    stop = read_to_end(*start_, pending, limit);
  }
  if (!at_turn_ && !take_turn()) {
    return false;
  }
  if (write_error_ == 0 && (dropping_ || start_ != turn_start_)) {
    // No start of its own (no line feed in its range, or the input ended
    // or failed before one), or not where the chunk before ended, as when
    // the file changed while it was read: the chunk starts again there,
    // and is empty if that is already past its limit.
    drop();
    if (turn_start_ > limit) {
      order_.pass_turn(chunk, turn_start_);
      return true;
    }
    stop = read_to_end(turn_start_, 0, limit);
  }
  if (!stop.at_turn && (stop.kind == stop_kind::input_end || stop.kind == stop_kind::read_error)) {
    // Only a chunk at its turn can tell that the input has ended: before
    // it, the file may have grown.
    stop = read_to_end(stop.offset, 0, limit);
  }
  if (write_error_ != 0) {
    order_.end_run({stop.offset, 0, write_error_});
    return false;
  }
  if (stop.kind == stop_kind::chunk_end) {
    if (!flush()) {
      order_.end_run({stop.offset, 0, write_error_});
      return false;
    }
    order_.pass_turn(chunk, stop.offset);
    return true;
  }
  // The input ends here, or cannot be read past here: the last chunk.
  filter_.finish();
  (void)flush();
  order_.end_run({stop.offset, stop.error, write_error_});
  return false;
}

// The chunk starts right after the first line feed at or after the limit
// of the chunk before, if that comes before its own limit. What was read
// after that line feed is moved to the front of the input space.
std::optional<chunk_worker::found_start> chunk_worker::find_start(std::size_t chunk) {
  const std::int64_t limit = plan_.limit(chunk);
  for (std::int64_t at = plan_.limit(chunk - 1); at < limit;) {
    const std::span<char> space = filter_.input_space();
    const io::read_result got = io::read_at(plan_.input, space.first(at_most(space.size(), limit - at)), at);
    if (got.error != 0 || got.count == 0) {
      return std::nullopt;
    }
    if (const void* line_feed = std::memchr(space.data(), '\n', got.count)) {
      const auto after = static_cast<std::size_t>(static_cast<const char*>(line_feed) - space.data()) + 1;
      const std::size_t pending = got.count - after;
      std::memmove(space.data(), space.data() + after, pending);
      return found_start{at + static_cast<std::int64_t>(after), pending};
    }
    at += static_cast<std::int64_t>(got.count);
  }
  return std::nullopt;
}

// Reads from `from` into the translator until the chunk ends, the input
// ends or fails, or the output is being thrown away. `pending` bytes from
// `from` are in the input space already.
chunk_worker::read_stop chunk_worker::read_to_end(std::int64_t from, std::size_t pending, std::int64_t limit) {
  std::int64_t at = from;
  for (;;) {
    const std::span<char> space = filter_.input_space();
    std::size_t count = pending;
    pending = 0;
    if (count == 0) {
      const std::size_t wanted = at < limit ? at_most(space.size(), limit - at + read_past_limit) : space.size();
      const io::read_result got = io::read_at(plan_.input, space.first(wanted), at);
      if (got.error != 0) {
        return {stop_kind::read_error, at, got.error, at_turn_};
      }
      if (got.count == 0) {
        return {stop_kind::input_end, at, 0, at_turn_};
      }
      count = got.count;
    }
    // The chunk ends right after the first line feed at or after its limit.
    const std::size_t from_limit = at < limit ? at_most(count, limit - at) : 0;
    std::size_t taken = count;
    bool ends = false;
    if (const void* line_feed = std::memchr(space.data() + from_limit, '\n', count - from_limit)) {
      taken = static_cast<std::size_t>(static_cast<const char*>(line_feed) - space.data()) + 1;
      ends = true;
    }
    filter_.commit(taken);
    at += static_cast<std::int64_t>(taken);
    if (dropping_) {
      return {stop_kind::dropped, at, 0, at_turn_};
    }
    if (ends) {
      return {stop_kind::chunk_end, at, 0, at_turn_};
    }
  }
}

// Waits for the chunk's turn; false if the run ended first.
bool chunk_worker::take_turn() {
  const std::optional<std::int64_t> start = order_.wait_for_turn(chunk_);
  if (!start) {
    dropping_ = true;
    return false;
  }
  at_turn_ = true;
  turn_start_ = *start;
  return true;
}

// The translator's sink. Output is held until the buffer is full; then
// the chunk waits for its turn and writes it, and from then on writes
// whenever the buffer fills.
void chunk_worker::take(std::string_view text) {
  if (dropping_) {
    return;
  }
  if (text.size() > held_capacity_ - held_size_) {
    if (!at_turn_) {
      if (!take_turn()) {
        return;
      }
      if (start_ != turn_start_) {
        dropping_ = true;
        return;
      }
    }
    if (!flush()) {
      return;
    }
    if (text.size() > held_capacity_) {
      if (const int error = io::write_all(plan_.output, text); error != 0) {
        write_error_ = error;
        dropping_ = true;
      }
      return;
    }
  }
  std::memcpy(held_.get() + held_size_, text.data(), text.size());
  held_size_ += text.size();
}

// Forgets the chunk's output so far, and what the translator holds.
void chunk_worker::drop() {
  dropping_ = true;
  filter_.finish();
  dropping_ = false;
  held_size_ = 0;
}

bool chunk_worker::flush() {
  const int error = io::write_all(plan_.output, std::string_view(held_.get(), held_size_));
  held_size_ = 0;
  if (error != 0) {
    write_error_ = error;
    dropping_ = true;
    return false;
  }
  return true;
}

}  // namespace wendle::file
