#include "message.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#if !defined(_WIN32)
#include <climits>
#include <csignal>
#include <ctime>

#include <poll.h>
#endif

namespace wendle::io {

#if defined(_WIN32)

// The C runtime's descriptors have no readiness to ask about, and there is
// no SIGPIPE: one plain attempt.
void write_without_waiting(int fd, std::string_view text) {
  (void)write(fd, text.data(), static_cast<unsigned>(text.size()));
}

#else

namespace {

// The descriptor may be blocking and shared with other processes, so it
// cannot be made non-blocking for this write without changing it for them
// too. Instead poll, without waiting, whether a write would block: a pipe
// or terminal reports POLLOUT only while it has room, a pipe whose reader
// has gone reports POLLERR, and a closed descriptor POLLNVAL.
bool takes_output_now(int fd) {
  pollfd entry{fd, POLLOUT, 0};
  int ready = 0;
  while ((ready = poll(&entry, 1, 0)) < 0 && errno == EINTR) {
  }
  return ready == 1 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 &&
         (entry.revents & POLLOUT) != 0;
}

// Blocks SIGPIPE for its lifetime, and on the way out discards one that
// arrived meanwhile. One that was pending already belongs to someone else
// (a blocked SIGPIPE survives exec) and is left as it was.
class sigpipe_discarded {
 public:
  sigpipe_discarded() {
    sigemptyset(&sigpipe_);
    sigaddset(&sigpipe_, SIGPIPE);
    sigprocmask(SIG_BLOCK, &sigpipe_, &previous_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }

  sigpipe_discarded(const sigpipe_discarded&) = delete;
  sigpipe_discarded& operator=(const sigpipe_discarded&) = delete;
  sigpipe_discarded(sigpipe_discarded&&) = delete;
  sigpipe_discarded& operator=(sigpipe_discarded&&) = delete;

  ~sigpipe_discarded() {
    if (!was_pending_) {
      const timespec no_wait{};
      while (sigtimedwait(&sigpipe_, nullptr, &no_wait) < 0 && errno == EINTR) {
      }
    }
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t sigpipe_{};
  sigset_t previous_{};
  bool was_pending_ = false;
};

}  // namespace

// Each write is at most PIPE_BUF bytes: once poll has seen a pipe with
// room, it has room for that many, so even a blocking write returns at
// once. Only another writer filling a shared pipe between the poll and
// the write, or a terminal with less room left than one message, could
// still make it wait.
void write_without_waiting(int fd, std::string_view text) {
  const sigpipe_discarded quiet;
  while (!text.empty() && takes_output_now(fd)) {
    const ssize_t count = write(fd, text.data(), std::min<std::size_t>(text.size(), PIPE_BUF));
    if (count > 0) {
      text.remove_prefix(static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      return;
    }
  }
}

#endif

}  // namespace wendle::io
