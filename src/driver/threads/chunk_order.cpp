#include "chunk_order.hpp"

namespace wendle::file {

std::optional<std::size_t> chunk_order::claim() {
  const std::scoped_lock lock(mutex_);
  if (end_) {
    return std::nullopt;
  }
  // Chunks that end before the output written so far are empty: a line
  // longer than they are has been written whole. They need no turn.
  while (next_chunk_ == turn_ && turn_start_ > plan_.limit(next_chunk_)) {
    ++next_chunk_;
    ++turn_;
  }
  return next_chunk_++;
}

std::optional<std::int64_t> chunk_order::wait_for_turn(std::size_t chunk) {
  std::unique_lock lock(mutex_);
  turn_passed_[chunk % turn_passed_.size()].wait(lock, [&] { return end_ || turn_ == chunk; });
  if (end_) {
    return std::nullopt;
  }
  return turn_start_;
}

void chunk_order::pass_turn(std::size_t chunk, std::int64_t end) {
  {
    const std::scoped_lock lock(mutex_);
    turn_ = chunk + 1;
    turn_start_ = end;
  }
  turn_passed_[(chunk + 1) % turn_passed_.size()].notify_one();
}

void chunk_order::end_run(const run_end& how) {
  {
    const std::scoped_lock lock(mutex_);
    if (!end_) {
      end_ = how;
    }
  }
  for (std::condition_variable& turn : turn_passed_) {
    turn.notify_all();
  }
}

// Every worker stops only once the run has ended, so by now it has.
run_end chunk_order::result() {
  const std::scoped_lock lock(mutex_);
  return end_.value();
}

}  // namespace wendle::file
