// One of the threads that rewrite a regular file: it takes a chunk and an
// output buffer, rewrites the chunk into the buffer, hands it over to be
// written at its turn and goes on to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chunk_claims.hpp"
#include "chunk_order.hpp"
#include "chunk_output.hpp"
#include "chunk_plan.hpp"
#include "wendle/wendle.hpp"

namespace wendle::threads {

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
  // Where a read into the translator stopped, and why.
  struct read_stop {
    std::int64_t offset = 0;
    bool input_ended = false;
    int error = 0;
  };

  bool rewrite(const chunk_job& job, std::size_t buffer);
  read_stop read(std::int64_t from, std::int64_t to);

  const chunk_plan& plan_;
  chunk_claims& claims_;
  chunk_order& order_;
  chunk_output output_;
  wendle::translator translator_;
};

}  // namespace wendle::threads
