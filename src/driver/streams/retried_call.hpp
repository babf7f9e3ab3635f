// The one loop around every read, positioned read and write of a
// descriptor: a call cut short by a signal is made again, and one that
// would block waits until the descriptor is ready and is made again, so
// that no byte is lost and no such answer is taken for a failure.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <concepts>

#include "descriptor.hpp"

namespace wendle::io {

enum class readiness { input, output };

// Waits until `fd` can be read or written; 0, or an errno value.
int wait_until_ready(int fd, readiness wanted);

// Makes `call`, a read or write of `fd` that answers as the system call
// does, until it moves bytes, finds the end of the input or fails for
// another reason. A regular file is always ready, so there a call that
// would block is simply made again, as a pipe's is once it has data; one
// that says so for ever is asked for ever, as a blocking read of a device
// that never answers waits for ever.
template <std::invocable Call>
transfer_result retried_call(int fd, readiness wanted, Call call) {
  for (;;) {
    const ssize_t count = call();
    if (count >= 0) {
      return {static_cast<std::size_t>(count), 0};
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (error != EAGAIN && error != EWOULDBLOCK) {
      return {0, error};
    }
    if (const int wait_error = wait_until_ready(fd, wanted); wait_error != 0) {
      return {0, wait_error};
    }
  }
}

}  // namespace wendle::io
