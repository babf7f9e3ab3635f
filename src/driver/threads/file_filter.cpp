#include "file_filter.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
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

// The C++ runtime reports a lack of memory by throwing, and a throw needs
// memory of its own, which a heap with nothing left cannot give: so the
// workers' memory is first asked of malloc, which just says no, and given
// back at once. A compiler may drop an allocation that is freed unused and
// take it to have succeeded (clang does), so malloc is called through a
// pointer it cannot see through.
bool memory_for(std::size_t workers) {
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-avoid-non-const-global-variables): see above
  static void* (*const volatile allocate)(std::size_t) = std::malloc;
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): see above
  void* probe = allocate(workers * (sizeof(chunk_worker) + output_capacity));
  const bool given = probe != nullptr;
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): see above
  std::free(probe);
  return given;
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

  if (!memory_for(threads)) {
    return std::nullopt;
  }
  const chunk_plan plan{input, output, origin, chunk_bytes, output_capacity};
  // Nothing has been read yet: where memory is short, fewer workers do the
  // whole job, and with none the file is left as it was for the streaming
  // filter, which says so if it cannot run either.
  std::optional<chunk_order> order;
  std::vector<std::unique_ptr<chunk_worker>> workers;
  try {
    order.emplace(plan, threads);
    workers.reserve(threads);
    while (workers.size() < threads) {
      workers.push_back(std::make_unique<chunk_worker>(plan, *order));
    }
  } catch (const std::bad_alloc&) {
    if (workers.empty()) {
      return std::nullopt;
    }
  }
  {
    std::vector<std::jthread> running;
    try {
      running.reserve(workers.size());
      for (const std::unique_ptr<chunk_worker>& worker : workers) {
        running.emplace_back([&worker] { worker->run(); });
      }
    } catch (const std::exception&) {
      // A thread the system could not start (std::system_error) or had no
      // memory for (std::bad_alloc): fewer threads still do the whole job;
      // with none, the file is left as it was for the streaming filter.
      if (running.empty()) {
        return std::nullopt;
      }
    }
  }
  const run_end end = order->result();
  (void)lseek(input, end.offset, SEEK_SET);
  return file_result{end.read_error, end.write_error};
}

}  // namespace wendle::file
