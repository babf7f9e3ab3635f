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
  explicit chunk_order(std::int64_t origin) : turn_start_(origin) {}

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
  std::mutex mutex_;
  std::condition_variable turn_passed_;
  std::size_t next_chunk_ = 0;
  std::size_t turn_ = 0;
  std::int64_t turn_start_;
  std::optional<run_end> end_;
};

}  // namespace wendle::file
