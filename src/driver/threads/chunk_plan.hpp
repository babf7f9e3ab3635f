// How a file is rewritten on threads, as plan_threads (thread_plan.hpp)
// lays it out: how many threads, their buffers, and where the chunks lie.
// The file is marked every chunk_bytes from where standard input stood,
// and a chunk runs from where the one before ended to right after the
// first line feed at or after the next mark: a chunk starts where a piece
// does, so the output is the outputs of the chunks one after another. A
// line longer than a chunk makes one chunk of all the marks it covers.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace wendle::threads {

struct chunk_plan {
  int input = -1;
  int output = -1;
  std::int64_t origin = 0;  // where standard input stood at the start
  std::int64_t chunk_bytes = 0;
  std::size_t output_capacity = 0;  // what a chunk's output buffer holds
  unsigned threads = 0;
  std::size_t buffers = 0;  // output buffers, for all the threads

  // The first mark at or after `start`, where the chunk that starts
  // there looks for its end.
  [[nodiscard]] std::int64_t mark_after(std::int64_t start) const {
    return origin + ((start - origin) / chunk_bytes + 1) * chunk_bytes - 1;
  }
};

// The plan for rewriting `input`, whose status is `status`, to `output` on
// at most `threads` threads, if it is a regular file with enough left to
// read from where it stands and there is memory for the threads.
std::optional<chunk_plan> plan_chunks(int input, int output, unsigned threads, const struct stat& status);

}  // namespace wendle::threads
