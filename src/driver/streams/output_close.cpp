/*
 * Closes once and never retries: after EINTR the number may already name another file.
 */
#include "output_close.hpp"

#include <unistd.h>

#include <cerrno>

namespace wendle::io {

int close_output(int fd) {
  if (close(fd) != 0 && errno != EBADF && errno != EINTR) {
    return errno;
  }
  return 0;
}

}  // namespace wendle::io
