#include "retried_call.hpp"

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace wendle::io {

int wait_until_ready(int fd, readiness wanted) {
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

}  // namespace wendle::io
