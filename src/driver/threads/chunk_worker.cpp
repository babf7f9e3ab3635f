#include "chunk_worker.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "hand_over_seam.hpp"
#include "positioned_read.hpp"

namespace wendle::file {

chunk_worker::chunk_worker(const chunk_plan& plan, chunk_claims& claims, chunk_order& order)
    : plan_(plan), claims_(claims), order_(order), translator_([this](std::string_view text) { take(text); }) {}

void chunk_worker::run() {
  while (const std::optional<std::size_t> buffer = order_.take_buffer()) {
    const std::optional<chunk_job> job = claims_.claim();
    if (!job) {
      order_.give_back(*buffer);
      return;
    }
    if (!rewrite(*job, *buffer)) {
      return;
    }
  }
}

// Rewrites a chunk and hands it over. Returns false once there is nothing
// more to do: the chunk ended the run, or the run ended before its turn.
bool chunk_worker::rewrite(const chunk_job& job, std::size_t buffer) {
  sequence_ = job.sequence;
  buffer_ = buffer;
  held_ = 0;
  state_ = chunk_state::held;
  if (job.sequence != 0) {
    // Only the first chunk starts the text: a byte-order mark that begins
    // any other is three ordinary bytes in the middle of the file.
    translator_.continue_text();
  }
  read_stop stop = read(job.start, job.end);
  if (stop.offset == job.end && !stop.input_ended && stop.error == 0) {
    stop.input_ended = job.how == chunk_end::input_end;
    stop.error = job.how == chunk_end::read_error ? job.error : 0;
  }
  if (stop.input_ended && (state_ == chunk_state::at_turn || (state_ == chunk_state::held && take_turn()))) {
    // Only a chunk at its turn can tell that the input has ended: before
    // it, the file may have grown. It reads on to the end from here.
    stop = read(stop.offset, std::numeric_limits<std::int64_t>::max());
  }
  if (state_ == chunk_state::given_up || state_ == chunk_state::write_failed) {
    // The chunk's output goes nowhere now: what the translator holds is
    // dropped, not rewritten.
    translator_.reset();
  } else {
    // What was read before a read error, or before the end of a file that
    // ends with no line feed, is still written. A chunk that ends at a line
    // feed leaves nothing in the translator, unless the file was changed
    // in place since its end was found: what is left then ends the chunk,
    // rather than run on into the next chunk this thread takes.
    translator_.finish();
  }
  const bool last = stop.input_ended || stop.error != 0;
  switch (state_) {
    case chunk_state::held:
      hand_over(order_, sequence_, {buffer_, held_, stop.offset, stop.error, last});
      return !last;
    case chunk_state::at_turn:
      if (last || !flush()) {
        return end_run(stop);
      }
      order_.pass_turn(buffer_);
      return true;
    case chunk_state::write_failed:
      return end_run(stop);
    case chunk_state::given_up:
      break;
  }
  return false;
}

// Reads the input from `from` into the translator until `to`, the input's
// end or a failed read, or until the output is of no more use.
chunk_worker::read_stop chunk_worker::read(std::int64_t from, std::int64_t to) {
  std::int64_t at = from;
  while (at < to) {
    const std::span<char> space = translator_.input_space();
    const auto wanted = static_cast<std::size_t>(std::min(static_cast<std::int64_t>(space.size()), to - at));
    const io::read_result got = io::read_at(plan_.input, space.first(wanted), at);
    if (got.error != 0) {
      return {at, false, got.error};
    }
    if (got.count == 0) {
      return {at, true, 0};
    }
    const std::span<char> unheld = order_.buffer(buffer_).subspan(held_);
    translator_.rewrite_into({unheld.data(), unheld.size()});
    translator_.commit(got.count);
    at += static_cast<std::int64_t>(got.count);
    if (state_ == chunk_state::given_up || state_ == chunk_state::write_failed) {
      break;
    }
  }
  return {at, false, 0};
}

// Waits for the chunk's turn; false if the run ended first.
bool chunk_worker::take_turn() {
  if (!order_.take_turn(sequence_)) {
    state_ = chunk_state::given_up;
    return false;
  }
  state_ = chunk_state::at_turn;
  return true;
}

// The translator's sink. Output is held in the buffer until it is full;
// then the chunk waits for its turn and writes it, and from then on writes
// whenever the buffer fills.
void chunk_worker::take(std::string_view text) {
  if (state_ == chunk_state::given_up || state_ == chunk_state::write_failed) {
    return;
  }
  const std::span<char> buffer = order_.buffer(buffer_);
  if (text.data() == buffer.data() + held_) {
    // Rewritten straight into the buffer, right after what it held.
    held_ += text.size();
    return;
  }
  if (text.size() > buffer.size() - held_) {
    if (state_ == chunk_state::held && !take_turn()) {
      return;
    }
    if (state_ != chunk_state::at_turn || !flush()) {
      return;
    }
    if (text.size() > buffer.size()) {
      if (const int error = order_.write_at_turn(text); error != 0) {
        write_error_ = error;
        state_ = chunk_state::write_failed;
      }
      return;
    }
  }
  std::memcpy(buffer.data() + held_, text.data(), text.size());
  held_ += text.size();
}

bool chunk_worker::flush() {
  const int error = order_.write_at_turn(std::string_view(order_.buffer(buffer_).data(), held_));
  held_ = 0;
  if (error != 0) {
    write_error_ = error;
    state_ = chunk_state::write_failed;
    return false;
  }
  return true;
}

// Ends the run from the turn, with what is held written first. Returns
// false: there is nothing more to do.
bool chunk_worker::end_run(const read_stop& stop) {
  if (state_ == chunk_state::at_turn) {
    (void)flush();
  }
  if (state_ == chunk_state::write_failed) {
    order_.end_run({stop.offset, 0, write_error_}, buffer_);
  } else {
    order_.end_run({stop.offset, stop.error, 0}, buffer_);
  }
  return false;
}

}  // namespace wendle::file
