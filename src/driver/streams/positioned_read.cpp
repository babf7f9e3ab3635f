#include "positioned_read.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace wendle::io {

read_result read_at(int fd, std::span<char> buffer, std::int64_t offset) {
  for (;;) {
    const ssize_t count = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (count >= 0) {
      return {static_cast<std::size_t>(count), 0};
    }
    if (errno != EINTR) {
      return {0, errno};
    }
  }
}

}  // namespace wendle::io
