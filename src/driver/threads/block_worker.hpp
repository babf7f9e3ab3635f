// One of the threads that rewrite a stream: it takes an output buffer,
// claims the next block, rewrites it into the buffer, hands it over to be
// written at its turn and goes on to the next.
#pragma once

#include "block_claims.hpp"
#include "chunk_order.hpp"
#include "chunk_output.hpp"
#include "wendle/wendle.hpp"

namespace wendle::threads {

class block_worker {
 public:
  block_worker(block_claims& claims, chunk_order& order);
  block_worker(const block_worker&) = delete;
  block_worker& operator=(const block_worker&) = delete;
  block_worker(block_worker&&) = delete;
  block_worker& operator=(block_worker&&) = delete;
  ~block_worker() = default;

  // Claims and rewrites blocks until the last has been claimed or the run
  // has ended.
  void run();

 private:
  block_claims& claims_;
  chunk_order& order_;
  chunk_output output_;
  wendle::translator translator_;
};

}  // namespace wendle::threads
