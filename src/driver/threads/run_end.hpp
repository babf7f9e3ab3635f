// How a run over a file ended.
#pragma once

#include <cstdint>

namespace wendle::threads {

// The input offset up to which the file was read and its rewriting
// written, and the errno values of a failed read or write, or 0.
struct run_end {
  std::int64_t offset = 0;
  int read_error = 0;
  int write_error = 0;
};

}  // namespace wendle::threads
