#include "descriptor.hpp"

#include <unistd.h>

#include <cerrno>

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace wendle::io {
namespace {

enum class readiness { input, output };

// Waits until the descriptor can be read or written; 0, or an errno value.
int wait_for(int fd, readiness wanted) {
#if defined(_WIN32)
  // The C runtime's descriptors always block; there is nothing to wait on.
  (void)fd;
  (void)wanted;
  return EAGAIN;
#else
  pollfd entry{fd, static_cast<short>(wanted == readiness::input ? POLLIN : POLLOUT), 0};
  while (poll(&entry, 1, -1) < 0) {
    if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
#endif
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

read_result read_some(int fd, std::span<char> buffer) {
  for (;;) {
    const ssize_t count = read(fd, buffer.data(), buffer.size());
    if (count >= 0) {
      return {static_cast<std::size_t>(count), 0};
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (!would_block(error)) {
      return {0, error};
    }
    if (const int wait_error = wait_for(fd, readiness::input); wait_error != 0) {
      return {0, wait_error};
    }
  }
}

int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = write(fd, data.data(), data.size());
    if (count > 0) {
      data.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    if (count == 0) {
      // Nothing taken and no reason given: asking again would get the same
      // answer for ever. The device has no room for it.
      return ENOSPC;
    }
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (!would_block(error)) {
      return error;
    }
    if (const int wait_error = wait_for(fd, readiness::output); wait_error != 0) {
      return wait_error;
    }
  }
  return 0;
}

}  // namespace wendle::io
