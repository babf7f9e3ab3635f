// How a run on threads ended.
#pragma once

#include <cstdint>

namespace wendle::threads {

// The input offset up to which a file was read and its rewriting written
// (for a stream, the bytes read), and the errno values of a failed read or
// write, or 0.
struct run_end {
  std::int64_t offset = 0;
  int read_error = 0;
  int write_error = 0;
};

}  // namespace wendle::threads
