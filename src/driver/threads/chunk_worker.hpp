// One of the threads that rewrite a regular file: it takes a chunk and an
// output buffer, rewrites the chunk into the buffer, hands it over to be
// written at its turn and goes on to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chunk_claims.hpp"
#include "chunk_order.hpp"
#include "chunk_plan.hpp"
#include "wendle/wendle.hpp"

namespace wendle::file {

class chunk_worker {
 public:
  chunk_worker(const chunk_plan& plan, chunk_claims& claims, chunk_order& order);
  chunk_worker(const chunk_worker&) = delete;
  chunk_worker& operator=(const chunk_worker&) = delete;
  chunk_worker(chunk_worker&&) = delete;
  chunk_worker& operator=(chunk_worker&&) = delete;
  ~chunk_worker() = default;

  // Takes and rewrites chunks until there are none left or the run has
  // ended.
  void run();

 private:
  // Where the chunk being rewritten stands.
  enum class chunk_state {
    held,          // its output is held in its buffer until its turn
    at_turn,       // it holds the turn, and writes as its buffer fills
    given_up,      // the run ended before its turn: its output is thrown away
    write_failed,  // it held the turn and a write failed: it ends the run
  };
  // Where a read into the translator stopped, and why.
  struct read_stop {
    std::int64_t offset = 0;
    bool input_ended = false;
    int error = 0;
  };

  bool rewrite(const chunk_job& job, std::size_t buffer);
  read_stop read(std::int64_t from, std::int64_t to);
  bool take_turn();
  void take(std::string_view text);
  bool flush();
  bool end_run(const read_stop& stop);

  const chunk_plan& plan_;
  chunk_claims& claims_;
  chunk_order& order_;
  wendle::translator translator_;

  std::size_t sequence_ = 0;
  std::size_t buffer_ = 0;
  std::size_t held_ = 0;  // bytes of output in the buffer
  chunk_state state_ = chunk_state::held;
  int write_error_ = 0;  // why the write failed, once it has
};

}  // namespace wendle::file
