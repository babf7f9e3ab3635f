#include "descriptor.hpp"

#include <unistd.h>

#include <cerrno>

#include "retried_call.hpp"

namespace wendle::io {

read_result read_some(int fd, std::span<char> buffer) {
  return retried_call(fd, readiness::input, [&] { return read(fd, buffer.data(), buffer.size()); });
}

int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const transfer_result written =
        retried_call(fd, readiness::output, [&] { return write(fd, data.data(), data.size()); });
    if (written.error != 0) {
      return written.error;
    }
    if (written.count == 0) {
      // Nothing taken and no reason given: asking again would get the same
      // answer for ever. The device has no room for it.
      return ENOSPC;
    }
    data.remove_prefix(written.count);
  }
  return 0;
}

}  // namespace wendle::io
