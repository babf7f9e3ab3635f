// Loaded into the program under test with LD_PRELOAD, to cut its reads,
// writes and waits short, in two ways:
//
// - a timer raises SIGALRM every 200 microseconds, caught by a handler that
//   does nothing and installed without SA_RESTART, so that blocking calls
//   are cut short at whatever point they have reached, a write part-way
//   through included;
// - every other read of standard input, write to standard output or
//   standard error (by write, or by vmsplice into a pipe), and poll, fails
//   with EINTR before it is made, so that every one of the program's
//   retries is taken however the timing falls.
//
// At exit the number of calls that failed with EINTR, either way, is
// written to the file WENDLE_INTERRUPTIONS names, as "read N write N poll N
// vmsplice N", so that a test can tell that interruptions did happen, and
// to which calls.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {

using read_function = ssize_t (*)(int, void*, std::size_t);
using write_function = ssize_t (*)(int, const void*, std::size_t);
using vmsplice_function = ssize_t (*)(int, const iovec*, std::size_t, unsigned);
using poll_function = int (*)(pollfd*, nfds_t, int);
using checked_poll_function = int (*)(pollfd*, nfds_t, int, std::size_t);

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

struct interruptions {
  std::atomic<unsigned long> calls = 0;
  std::atomic<unsigned long> failed = 0;  // calls that failed with EINTR

  // Makes the call, unless this is one to fail before it is made.
  template <typename Call>
  auto make(Call call) -> decltype(call()) {
    decltype(call()) result = -1;
    if (calls++ % 2 == 0) {
      errno = EINTR;
    } else {
      result = call();
    }
    if (result < 0 && errno == EINTR) {
      ++failed;
    }
    return result;
  }
};

// Counted as the calls are made, by whichever of the program's threads
// makes them.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
interruptions reads;
interruptions writes;
interruptions gifts;
interruptions polls;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void do_nothing(int /*signal*/) {}

[[gnu::constructor]] void start_interrupting() {
  struct sigaction action {};
  action.sa_handler = do_nothing;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGALRM, &action, nullptr);
  const itimerval every{{0, 200}, {0, 200}};
  setitimer(ITIMER_REAL, &every, nullptr);
}

[[gnu::destructor]] void report_interruptions() {
  const char* path = std::getenv("WENDLE_INTERRUPTIONS");
  if (path == nullptr) {
    return;
  }
  const std::string line = "read " + std::to_string(reads.failed) + " write " + std::to_string(writes.failed) +
                           " poll " + std::to_string(polls.failed) + " vmsplice " + std::to_string(gifts.failed) + "\n";
  const int fd = creat(path, 0600);
  if (fd < 0) {
    return;
  }
  static const auto real_write = real<write_function>("write");
  (void)real_write(fd, line.data(), line.size());
  close(fd);
}

}  // namespace

// The C library's declarations name the parameters with reserved names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
  static const auto real_read = real<read_function>("read");
  if (fd != STDIN_FILENO) {
    return real_read(fd, buffer, count);
  }
  return reads.make([&] { return real_read(fd, buffer, count); });
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* data, std::size_t count) {
  static const auto real_write = real<write_function>("write");
  if (fd != STDOUT_FILENO && fd != STDERR_FILENO) {
    return real_write(fd, data, count);
  }
  return writes.make([&] { return real_write(fd, data, count); });
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t vmsplice(int fd, const iovec* pages, std::size_t count, unsigned flags) {
  static const auto real_vmsplice = real<vmsplice_function>("vmsplice");
  if (fd != STDOUT_FILENO) {
    return real_vmsplice(fd, pages, count, flags);
  }
  return gifts.make([&] { return real_vmsplice(fd, pages, count, flags); });
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int poll(pollfd* entries, nfds_t count, int timeout) {
  static const auto real_poll = real<poll_function>("poll");
  return polls.make([&] { return real_poll(entries, count, timeout); });
}

// A build with _FORTIFY_SOURCE may call poll through the C library's
// checked entry point instead.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the C library's own name
extern "C" int __poll_chk(pollfd* entries, nfds_t count, int timeout, std::size_t entries_size) {
  static const auto real_poll = real<checked_poll_function>("__poll_chk");
  return polls.make([&] { return real_poll(entries, count, timeout, entries_size); });
}
