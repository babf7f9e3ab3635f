#include "chunk_plan.hpp"

#include <unistd.h>

#include <algorithm>

#include "chunk_claims.hpp"
#include "chunk_worker.hpp"
#include "memory_probe.hpp"
#include "thread_count.hpp"

namespace wendle::threads {
namespace {


// The build gives the chunk size and how many chunks' worth of a file
// take a thread (WENDLE_FILE_CHUNK_BYTES and WENDLE_FILE_CHUNKS_PER_THREAD
// in cmake/file_threads.cmake, which says why they are what they are).
constexpr std::int64_t chunk_bytes = WENDLE_FILE_CHUNK_BYTES;
constexpr std::int64_t chunks_per_thread = WENDLE_FILE_CHUNKS_PER_THREAD;

// Below this many chunks' worth (4 MiB), two threads were no faster than
// one; from 8 MiB, they were.
constexpr std::int64_t fewest_chunks = 16;

// Output buffers for each thread: one to rewrite into while another waits
// for its turn, and one more so that a thread held up for a while does not
// hold up the rest. With two, a run on twelve threads slept about 1.6
// times as often.
constexpr std::size_t buffers_per_thread = 3;

// A chunk's output buffer holds a chunk and a sixteenth more: a chunk runs
// on past its mark to the end of the line there, and each cut of a long
// line adds a line feed, one for every 195 bytes or more (the rules never
// lengthen). A chunk whose output is longer still writes it at its turn.
constexpr std::int64_t slack_share = 16;
constexpr auto output_capacity = static_cast<std::size_t>(chunk_bytes + chunk_bytes / slack_share);

// The memory a run takes for `threads` threads, beside what the program
// takes on one: each thread's translator and output buffers, and the
// buffer that chunk ends are looked for in. So it is bounded by the thread
// count alone, whatever the file's size: with 256 KiB chunks, about
// threads * 945 KiB + 64 KiB, 11.1 MiB for 12 threads, on top of the
// 3 MiB of a run on one thread. The threads' stacks are mapped apart, and
// each thread touches two pages of its own.
constexpr std::size_t memory_for_threads(std::size_t threads) {
  return threads * (sizeof(chunk_worker) + buffers_per_thread * output_capacity) + sizeof(chunk_claims) +
         chunk_claims::scan_bytes;
}
static_assert(memory_for_threads(default_thread_cap) <= std::size_t{12} << 20,
              "the most threads a run takes unasked need at most 12 MiB");
// The guide, the manual page and the performance page give these figures
// for 256 KiB chunks, to the nearest KiB: a change to the memory a thread
// takes changes them.
constexpr std::size_t memory_per_thread = memory_for_threads(2) - memory_for_threads(1);
constexpr bool documented_chunks = chunk_bytes == std::int64_t{256} << 10;
static_assert(!documented_chunks || (memory_per_thread + 512) / 1024 == 945, "the docs give 945 KiB a thread");
static_assert(!documented_chunks || (memory_for_threads(1) - memory_per_thread + 512) / 1024 == 64,
              "the docs give 64 KiB a run");

// How much of the file is left to read from where it stands, if it is a
// regular file.
std::optional<std::int64_t> left_to_read(int input, const struct stat& status, std::int64_t& origin) {
  if (!S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  const off_t at = lseek(input, 0, SEEK_CUR);
  if (at < 0) {
    return std::nullopt;
  }
  origin = at;
  return std::max<std::int64_t>(0, status.st_size - at);
}

}  // namespace

std::optional<chunk_plan> plan_chunks(int input, int output, unsigned threads, const struct stat& status) {
  std::int64_t origin = 0;
  const std::optional<std::int64_t> left = left_to_read(input, status, origin);
  if (!left || *left < fewest_chunks * chunk_bytes) {
    return std::nullopt;
  }
  const auto used =
      static_cast<unsigned>(std::min<std::int64_t>(threads, *left / (chunks_per_thread * chunk_bytes) + 1));
  if (!memory_for(memory_for_threads(used))) {
    return std::nullopt;
  }
  return chunk_plan{input, output, origin, chunk_bytes, output_capacity, used, used * buffers_per_thread};
}

}  // namespace wendle::threads
