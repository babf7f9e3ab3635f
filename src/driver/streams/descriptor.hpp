// Reading and writing a file descriptor without losing a byte: a call cut
// short by a signal is made again, and a descriptor that would block is
// waited on rather than taken as failed.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace wendle::io {

// What one read or write moved, or why it failed.
struct transfer_result {
  std::size_t count = 0;
  int error = 0;  // an errno value, or 0
};

// What a read gave: 0 bytes with no error is the end of the input.
using read_result = transfer_result;

// Reads what is there, at least one byte unless the input has ended.
read_result read_some(int fd, std::span<char> buffer);

// Writes all of `data`. Returns 0, or the errno value of the failure; a
// write that takes nothing fails with ENOSPC.
int write_all(int fd, std::string_view data);

}  // namespace wendle::io
