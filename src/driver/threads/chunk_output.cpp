#include "chunk_output.hpp"

#include <cstring>

#include "hand_over_seam.hpp"

namespace wendle::threads {

void chunk_output::start(std::size_t sequence, std::size_t buffer) {
  sequence_ = sequence;
  buffer_ = buffer;
  held_ = 0;
  state_ = chunk_state::held;
}

std::span<char> chunk_output::unheld() const { return order_.buffer(buffer_).subspan(held_); }

bool chunk_output::wanted() const { return state_ == chunk_state::held || state_ == chunk_state::at_turn; }

bool chunk_output::hold_turn() {
  if (state_ == chunk_state::held) {
    state_ = order_.take_turn(sequence_) ? chunk_state::at_turn : chunk_state::given_up;
  }
  return state_ == chunk_state::at_turn;
}

// Output is held in the buffer until it is full; then the chunk waits for
// its turn and writes it, and from then on writes whenever the buffer
// fills.
void chunk_output::take(std::string_view text) {
  if (!wanted()) {
    return;
  }
  const std::span<char> buffer = order_.buffer(buffer_);
  if (text.data() == buffer.data() + held_) {
    // Rewritten straight into the buffer, right after what it held.
    held_ += text.size();
    return;
  }
  if (text.size() > buffer.size() - held_) {
    if (!hold_turn() || !flush()) {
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

bool chunk_output::finish(std::int64_t end, int read_error, bool last) {
  switch (state_) {
    case chunk_state::held:
      hand_over(order_, sequence_, {buffer_, held_, end, read_error, last});
      return !last;
    case chunk_state::at_turn:
      if (last || !flush()) {
        return end_run(end, read_error);
      }
      order_.pass_turn(buffer_);
      return true;
    case chunk_state::write_failed:
      return end_run(end, read_error);
    case chunk_state::given_up:
      break;
  }
  return false;
}

bool chunk_output::flush() {
  const int error = order_.write_buffer_at_turn(buffer_, held_);
  order_.renew(buffer_);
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
bool chunk_output::end_run(std::int64_t end, int read_error) {
  if (state_ == chunk_state::at_turn) {
    (void)flush();
  }
  if (state_ == chunk_state::write_failed) {
    order_.end_run({end, 0, write_error_}, buffer_);
  } else {
    order_.end_run({end, read_error, 0}, buffer_);
  }
  return false;
}

}  // namespace wendle::threads
