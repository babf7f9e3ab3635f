#include "block_plan.hpp"

#include "block_claims.hpp"
#include "block_worker.hpp"
#include "memory_probe.hpp"
#include "thread_count.hpp"

namespace wendle::threads {
namespace {

// Output buffers for each thread, as for a file's chunks (thread_plan.cpp):
// one to rewrite into while another waits for its turn, and one more.
constexpr std::size_t buffers_per_thread = 3;

// A block is at most what a worker's translator takes at once, and its
// output fits the room the translator asks for that; the line translator
// may add the rest of the piece it holds, and the line feed of a cut.
constexpr std::size_t output_capacity = wendle::translator::output_room + (std::size_t{1} << 10);

// The memory a run takes for `threads` threads, beside what the program
// takes on one: each thread's translator and output buffers, and the line
// translator and the carried line of the claims. So it is bounded by the
// thread count alone: threads * 325 KiB + 145 KiB, 4 MiB for 12
// threads, on top of the 3 MiB of a run on one thread. The threads' stacks
// are mapped apart, and each thread touches two pages of its own.
constexpr std::size_t memory_for_threads(std::size_t threads) {
  return threads * (sizeof(block_worker) + buffers_per_thread * output_capacity) + sizeof(block_claims) +
         block_claims::most_carried;
}
// The guide, the manual page and the performance page give these figures,
// to the nearest KiB: a change to the memory a thread takes changes them.
constexpr std::size_t memory_per_thread = memory_for_threads(2) - memory_for_threads(1);
static_assert((memory_per_thread + 512) / 1024 == 325, "the docs give 325 KiB a thread");
static_assert((memory_for_threads(1) - memory_per_thread + 512) / 1024 == 145, "the docs give 145 KiB a run");

}  // namespace

std::optional<block_plan> plan_blocks(int input, int output, unsigned threads) {
  if (!memory_for(memory_for_threads(threads))) {
    return std::nullopt;
  }
  return block_plan{input, output, threads, threads * buffers_per_thread, output_capacity};
}

}  // namespace wendle::threads
