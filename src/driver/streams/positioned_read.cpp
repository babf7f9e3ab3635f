/*
 * Runs pread in the shared retry loop; each retry asks for the same offset, so nothing is skipped.
 */
#include "positioned_read.hpp"

#include <sys/types.h>
#include <unistd.h>

#include "retried_call.hpp"

namespace wendle::io {

read_result read_at(int fd, std::span<char> buffer, std::int64_t offset) {
  return retried_call(fd, readiness::input,
                      [&] { return pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset)); });
}

}  // namespace wendle::io
