#include "pipe_capacity.hpp"

#include <fcntl.h>

namespace wendle::io {

// fcntl is the system's one call for a pipe's room.
void grow_pipe(int fd, std::size_t bytes) {
#if defined(F_SETPIPE_SZ)
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): see above
  const int room = fcntl(fd, F_GETPIPE_SZ);
  if (room >= 0 && static_cast<std::size_t>(room) < bytes) {
    // Refused past the system's limits (EPERM), and left as it was.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): see above
    (void)fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes));
  }
#else
  (void)fd;
  (void)bytes;
#endif
}

}  // namespace wendle::io
