// Where the chunks of a file lie, fixed by the file's bytes alone, so that
// every thread agrees on them without asking: chunk k ends right after the
// first line feed at or after its limit, origin + (k + 1) * chunk_bytes - 1,
// or at the end of the input, and chunk k + 1 starts there. A chunk
// therefore starts where a piece does, and the output is the outputs of
// the chunks one after another. A line longer than a chunk leaves the
// chunks after the one it starts in empty; that one rewrites the whole
// line, in order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wendle::file {

struct chunk_plan {
  int input = -1;
  int output = -1;
  std::int64_t origin = 0;  // where standard input stood at the start
  std::int64_t chunk_bytes = 0;
  std::size_t output_capacity = 0;  // what a worker holds before its turn

  [[nodiscard]] std::int64_t limit(std::size_t chunk) const {
    return origin + (static_cast<std::int64_t>(chunk) + 1) * chunk_bytes - 1;
  }
};

}  // namespace wendle::file
