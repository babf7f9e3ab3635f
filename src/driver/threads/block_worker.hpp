// One of the threads that rewrite a stream: it takes an output buffer,
// claims the next block, rewrites it into the buffer, hands it over to be
// written at its turn and goes on to the next.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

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

  // A claim reads up to a block into the worker's own space, twice what
  // its translator takes at once, as much as `cat` reads: the stream is
  // read by one claim at a time, and each claim passed from thread to
  // thread costs a wake-up that no other work hides, so the fewer the
  // claims, the sooner the stream is read.
  static constexpr std::size_t block_capacity = std::size_t{1} << 17;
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
  // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays): left uninitialised, as each claim fills what it uses
  std::unique_ptr<char[]> block_;
};

}  // namespace wendle::threads
