// Reading a file at an offset of our choosing, so that several threads can
// read one file at once without moving its offset.
#pragma once

#include <cstdint>
#include <span>

#include "descriptor.hpp"

namespace wendle::io {

// Reads what is there at `offset`, at least one byte unless the file ends
// there; retried as a streaming read is.
read_result read_at(int fd, std::span<char> buffer, std::int64_t offset);

}  // namespace wendle::io
