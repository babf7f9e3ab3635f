// The order in which the chunks of a file are handed out and written.
// Workers take chunks by number and may rewrite them at the same time, but
// a chunk's output goes out only at its turn, once every chunk before it
// has been written; the turn carries the input offset where the chunk
// before ended, which is where this one must start.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "chunk_plan.hpp"

namespace wendle::file {

// How a run over a file ended: the input offset up to which it was read
// and written, and the errno values of a failed read or write, or 0.
struct run_end {
  std::int64_t offset = 0;
  int read_error = 0;
  int write_error = 0;
};

class chunk_order {
 public:
  // `workers` is how many take chunks: each holds one at a time.
  chunk_order(const chunk_plan& plan, std::size_t workers)
      : plan_(plan), turn_passed_(workers), turn_start_(plan.origin) {}

  // The next chunk to rewrite, or nothing once the run has ended.
  std::optional<std::size_t> claim();

  // Waits until every chunk before `chunk` has been written; returns the
  // offset where `chunk` starts, or nothing if the run ended first.
  std::optional<std::int64_t> wait_for_turn(std::size_t chunk);

  // `chunk`, at its turn, has been written; the next one starts at `end`.
  void pass_turn(std::size_t chunk, std::int64_t end);

  // Ends the run: no more chunks are handed out and every wait returns.
  // The first end is the one that counts.
  void end_run(const run_end& how);

  // How the run ended, once the workers have stopped.
  [[nodiscard]] run_end result();

 private:
  const chunk_plan& plan_;
  std::mutex mutex_;
  // The worker waiting for chunk k waits on turn_passed_[k % workers]: no
  // two chunks being rewritten share one, so a turn wakes only its worker.
  std::vector<std::condition_variable> turn_passed_;
  std::size_t next_chunk_ = 0;
  std::size_t turn_ = 0;
  std::int64_t turn_start_;
  std::optional<run_end> end_;
};

}  // namespace wendle::file
