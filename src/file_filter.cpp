#include "file_filter.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "chunk_order.hpp"
#include "chunk_plan.hpp"
#include "chunk_worker.hpp"
#include "thread_count.hpp"

namespace wendle::file {
namespace {

#if defined(WENDLE_FILE_CHUNK_BYTES)
// A test build: chunks this small, so that small inputs cross many, and a
// thread for each chunk if asked for.
constexpr std::int64_t chunk_bytes = WENDLE_FILE_CHUNK_BYTES;
constexpr std::int64_t chunks_per_thread = 1;
#else
// Large enough that handing a chunk from one thread to the next costs
// little beside rewriting it; smaller chunks were slower, larger ones no
// faster and took more memory.
constexpr std::int64_t chunk_bytes = std::int64_t{1} << 18;
// Starting a thread costs about as much as rewriting a few chunks: a file
// gets no more threads than it has this many chunks for each.
constexpr std::int64_t chunks_per_thread = 4;
#endif

// Below this many chunks' worth, threads win too little to be worth it.
constexpr std::int64_t fewest_chunks = 16;

// A chunk's output is a little longer than its input where long lines are
// cut; a chunk also runs on to the end of its last line.
constexpr auto output_capacity = static_cast<std::size_t>(chunk_bytes + chunk_bytes / 4);

// How much of the file is left to read from where it stands, if it is a
// regular file.
std::optional<std::int64_t> left_to_read(int input, std::int64_t& origin) {
  struct stat status {};
  if (fstat(input, &status) != 0 || !S_ISREG(status.st_mode)) {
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

std::optional<file_result> filter_file(int input, int output) {
  const unsigned wanted = thread_count();
  if (wanted < 2 || isatty(output) == 1) {
    return std::nullopt;
  }
  std::int64_t origin = 0;
  const std::optional<std::int64_t> left = left_to_read(input, origin);
  if (!left || *left < fewest_chunks * chunk_bytes) {
    return std::nullopt;
  }
  const auto threads =
      static_cast<unsigned>(std::min<std::int64_t>(wanted, *left / (chunks_per_thread * chunk_bytes) + 1));

  const chunk_plan plan{input, output, origin, chunk_bytes, output_capacity};
  chunk_order order(plan, threads);
  std::vector<std::unique_ptr<chunk_worker>> workers;
  workers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    workers.push_back(std::make_unique<chunk_worker>(plan, order));
  }
  {
    std::vector<std::jthread> running;
    running.reserve(threads);
    try {
      for (const std::unique_ptr<chunk_worker>& worker : workers) {
        running.emplace_back([&worker] { worker->run(); });
      }
    } catch (const std::system_error&) {
      // Fewer threads than wanted still do the whole job; with none, the
      // file is left as it was for the streaming filter.
      if (running.empty()) {
        return std::nullopt;
      }
    }
  }
  const run_end end = order.result();
  (void)lseek(input, end.offset, SEEK_SET);
  return file_result{end.read_error, end.write_error};
}

}  // namespace wendle::file
