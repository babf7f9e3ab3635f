// The output of the chunk a worker rewrites, on its way to be written at
// the chunk's turn (chunk_order.hpp): held in one of the order's output
// buffers until the chunk is handed over, or, once it outgrows the buffer,
// written at the chunk's turn as it goes. A regular file's workers and a
// stream's share it, and so share the one order of turns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "chunk_order.hpp"

namespace wendle::threads {

class chunk_output {
 public:
  explicit chunk_output(chunk_order& order) : order_(order) {}

  // Starts the output of chunk `sequence`, held in `buffer`.
  void start(std::size_t sequence, std::size_t buffer);

  // A translator's sink.
  void take(std::string_view text);

  // What is left of the buffer, for a translator to rewrite straight into.
  [[nodiscard]] std::span<char> unheld() const;

  // False once the output goes nowhere: the run ended before the chunk's
  // turn, or a write at its turn failed. What a translator holds for the
  // chunk is then of no use.
  [[nodiscard]] bool wanted() const;

  // Holds the chunk's turn, waiting for it if need be, so that its output
  // may be written as it goes; false if the output is no longer wanted.
  bool hold_turn();

  // The chunk is rewritten. Its input ended at `end`, where a read failed
  // with `read_error` if that is not 0; `last` if the run ends with it.
  // Hands the chunk over, or passes the turn on, or ends the run. Returns
  // whether the worker goes on to another chunk.
  bool finish(std::int64_t end, int read_error, bool last);

 private:
  enum class chunk_state {
    held,          // the output is held in the buffer until the chunk's turn
    at_turn,       // the chunk holds the turn, and writes as the buffer fills
    given_up,      // the run ended before its turn: the output is thrown away
    write_failed,  // it held the turn and a write failed: it ends the run
  };

  bool flush();
  bool end_run(std::int64_t end, int read_error);

  chunk_order& order_;
  std::size_t sequence_ = 0;
  std::size_t buffer_ = 0;
  std::size_t held_ = 0;  // bytes of output in the buffer
  chunk_state state_ = chunk_state::held;
  int write_error_ = 0;  // why the write failed, once it has
};

}  // namespace wendle::threads
