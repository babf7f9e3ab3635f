// One of the threads that rewrite a stream: it takes an output buffer,
// claims the next block, rewrites it into the buffer, hands it over to be
// written at its turn and goes on to the next.
#pragma once

#include <functional>

#include "block_claims.hpp"
#include "chunk_order.hpp"
#include "chunk_output.hpp"
#include "wendle/wendle.hpp"

namespace wendle::threads {

class block_worker {
 public:
  // `more_threads` starts one more thread to work beside this one, if the
  // run may have another.
  block_worker(block_claims& claims, chunk_order& order, const std::function<void()>& more_threads);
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
  const std::function<void()>& more_threads_;
  chunk_output output_;
  wendle::translator translator_;
};

}  // namespace wendle::threads
