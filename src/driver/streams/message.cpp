#include "message.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#if !defined(_WIN32)
#include <pthread.h>

#include <array>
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

// The signals a failed write raises: SIGPIPE for a pipe whose reader has
// gone, SIGXFSZ for a file at the file-size limit. Either would end the
// process by default.
constexpr std::array write_signals{SIGPIPE, SIGXFSZ};

// Blocks the write signals in this thread for its lifetime, and on the way
// out discards those that arrived meanwhile. A signal is raised in the
// thread whose write failed, so blocking it here is enough, whichever
// threads are running. One that was pending already belongs to someone
// else (a blocked signal stays pending across exec) and is left as it was.
class write_signals_discarded {
 public:
  write_signals_discarded() {
    sigset_t raised;
    sigemptyset(&raised);
    for (const int signal : write_signals) {
      sigaddset(&raised, signal);
    }
    held_ = pthread_sigmask(SIG_BLOCK, &raised, &previous_) == 0;
    sigset_t pending;
    if (sigpending(&pending) != 0) {
      // None known to be pending: whatever comes is this write's.
      sigemptyset(&pending);
    }
    sigemptyset(&discarded_);
    for (const int signal : write_signals) {
      if (sigismember(&pending, signal) == 0) {
        sigaddset(&discarded_, signal);
      }
    }
  }

  write_signals_discarded(const write_signals_discarded&) = delete;
  write_signals_discarded& operator=(const write_signals_discarded&) = delete;
  write_signals_discarded(write_signals_discarded&&) = delete;
  write_signals_discarded& operator=(write_signals_discarded&&) = delete;

  ~write_signals_discarded() {
    if (!held_) {
      return;
    }
    // Each signal is pending at most once: this takes each one there, and
    // stops when none is left.
    const timespec no_wait{};
    while (sigtimedwait(&discarded_, nullptr, &no_wait) >= 0 || errno == EINTR) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

  // Whether the signals are blocked: a write made without that could end
  // the process.
  [[nodiscard]] bool held() const { return held_; }

 private:
  sigset_t previous_{};
  sigset_t discarded_{};
  bool held_ = false;
};

}  // namespace

// Each write is at most PIPE_BUF bytes: once poll has seen a pipe with
// room, it has room for that many, so even a blocking write returns at
// once. Only another writer filling a shared pipe between the poll and
// the write, or a terminal with less room left than one message, could
// still make it wait.
void write_without_waiting(int fd, std::string_view text) {
  const write_signals_discarded quiet;
  while (quiet.held() && !text.empty() && takes_output_now(fd)) {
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
