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

// A translator rewrites a block in parts of at most what it takes at once,
// each into the room it asks for that, right after the part before it: a
// buffer of that room for each such part of a block holds a block's
// output, and the line translator may add the rest of the piece it holds,
// and the line feed of a cut. A block's output that outgrows its buffer
// is still written whole, only at its turn as it goes (chunk_output.hpp).
constexpr std::size_t translator_input = std::size_t{1} << 16;  // what a translator's input space holds
constexpr std::size_t output_capacity =
    block_worker::block_capacity / translator_input * wendle::translator::output_room + (std::size_t{1} << 10);

// The memory a run takes for `threads` threads, beside what the program
// takes on one: each thread's translator, block and output buffers, and
// the line translator and the carried line of the claims. So it is bounded
// by the thread count alone: threads * 646 KiB + 145 KiB, 7.7 MiB for 12
// threads, on top of the 3 MiB of a run on one thread. The threads' stacks
// are mapped apart, and each thread touches two pages of its own.
constexpr std::size_t memory_for_threads(std::size_t threads) {
  return threads * (sizeof(block_worker) + block_worker::block_capacity + buffers_per_thread * output_capacity) +
         sizeof(block_claims) + block_claims::most_carried;
}
// The guide, the manual page and the performance page give these figures,
// to the nearest KiB: a change to the memory a thread takes changes them.
constexpr std::size_t memory_per_thread = memory_for_threads(2) - memory_for_threads(1);
static_assert((memory_per_thread + 512) / 1024 == 646, "the docs give 646 KiB a thread");
static_assert((memory_for_threads(1) - memory_per_thread + 512) / 1024 == 145, "the docs give 145 KiB a run");

}  // namespace

std::optional<block_plan> plan_blocks(int input, int output, unsigned threads) {
  if (!memory_for(memory_for_threads(threads))) {
    return std::nullopt;
  }
  return block_plan{input, output, threads, threads * buffers_per_thread, output_capacity};
}

}  // namespace wendle::threads
