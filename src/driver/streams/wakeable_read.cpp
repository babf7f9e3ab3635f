/*
 * Polls the stream and a wake descriptor together before reading, and offers a poll with no
 * timeout that tells whether input is there.
 */
#include "wakeable_read.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace wendle::io {
namespace {

// What poll reports for a descriptor a read of which returns at once.
constexpr short read_returns = POLLIN | POLLHUP | POLLERR | POLLNVAL;

}  // namespace

wakeable_read_result read_unless_woken(int fd, int wake, std::span<char> buffer, bool waiting) {
  // A first pass that skips poll leaves both `revents` at 0, so a wake goes unseen until a later
  // pass.
  for (bool wait = !waiting;; wait = true) {
    std::array<pollfd, 2> waited{{{fd, POLLIN, 0}, {wake, POLLIN, 0}}};
    if (wait && poll(waited.data(), waited.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return {{0, errno}, false};
    }
    // Tested before the read, so a wake wins when both are ready.
    if ((waited[1].revents & read_returns) != 0) {
      return {{}, true};
    }
    const ssize_t count = read(fd, buffer.data(), buffer.size());
    if (count >= 0) {
      return {{static_cast<std::size_t>(count), 0}, false};
    }
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return {{0, errno}, false};
    }
  }
}

bool input_waiting(int fd) {
  pollfd entry{fd, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&entry, 1, 0)) < 0 && errno == EINTR) {
  }
  // A closed pipe with nothing left gives 1 with POLLHUP alone, hence the POLLIN test.
  return ready == 1 && (entry.revents & POLLIN) != 0;
}

}  // namespace wendle::io
