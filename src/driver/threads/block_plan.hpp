// How a stream is rewritten on threads, as plan_threads (thread_plan.hpp)
// lays it out: how many threads, and their output buffers.
#pragma once

#include <cstddef>
#include <optional>

namespace wendle::threads {

struct block_plan {
  int input = -1;
  int output = -1;
  unsigned threads = 0;
  std::size_t buffers = 0;          // output buffers, for all the threads
  std::size_t output_capacity = 0;  // what a block's output buffer holds
};

// The plan for rewriting the stream `input` to `output` on `threads`
// threads, if there is memory for them.
std::optional<block_plan> plan_blocks(int input, int output, unsigned threads);

}  // namespace wendle::threads
