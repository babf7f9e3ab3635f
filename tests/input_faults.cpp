// Loaded into the program under test with LD_PRELOAD: wraps read and pread
// on standard input, so that a test can make a regular file fail or change
// at a chosen offset, the same way whichever thread or call reaches it,
// and can tell which threads read a pipe. Each setting is an environment
// variable:
//
//   WENDLE_FAULT_LOG=PATH           a line per read of standard input, a
//                                   pipe's too: "read" or "pread" and the
//                                   thread's id; and one per thread the
//                                   program starts: "thread" and the id of
//                                   the thread that starts it
//   WENDLE_FAULT_EIO_AT=N           a read that reaches offset N stops just
//                                   before it; one that starts there fails
//                                   with EIO
//   WENDLE_FAULT_EIO_ONCE_AT=N      the same, until the first read that
//                                   starts there has failed; every read
//                                   after it succeeds, as on a device
//                                   whose fault passes
//   WENDLE_FAULT_GROW_AT=N          the first read that covers offset N
//   WENDLE_FAULT_GROW_WITH=PATH     first appends this file's bytes
//   WENDLE_FAULT_GROW_AFTER_END=1   and waits to do so until some read has
//                                   found the end of the file (one thread
//                                   alone would wait for ever)
//   WENDLE_FAULT_SHRINK_AT=N        the first read that covers offset N
//   WENDLE_FAULT_SHRINK_TO=SIZE     first cuts the file to SIZE bytes
//   WENDLE_FAULT_EAGAIN_EVERY=N     on each thread, every Nth read fails
//                                   with EAGAIN and reads nothing, as a
//                                   network or FUSE file system may answer
//
// Every read that reaches such an offset waits while the first one changes
// the file, so that none of them returns before the change is complete.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using read_function = ssize_t (*)(int, void*, size_t);
using pread_function = ssize_t (*)(int, void*, size_t, off_t);

// NOLINTBEGIN(concurrency-mt-unsafe,cppcoreguidelines-pro-type-vararg,cppcoreguidelines-avoid-non-const-global-variables)

std::optional<off_t> offset_setting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return static_cast<off_t>(std::strtoll(value, nullptr, 10));
}

struct settings {
  const char* log = std::getenv("WENDLE_FAULT_LOG");
  std::optional<off_t> fail_at = offset_setting("WENDLE_FAULT_EIO_AT");
  std::optional<off_t> fail_once_at = offset_setting("WENDLE_FAULT_EIO_ONCE_AT");
  std::optional<off_t> grow_at = offset_setting("WENDLE_FAULT_GROW_AT");
  const char* grow_with = std::getenv("WENDLE_FAULT_GROW_WITH");
  bool grow_after_end = std::getenv("WENDLE_FAULT_GROW_AFTER_END") != nullptr;
  std::optional<off_t> shrink_at = offset_setting("WENDLE_FAULT_SHRINK_AT");
  std::optional<off_t> shrink_to = offset_setting("WENDLE_FAULT_SHRINK_TO");
};

const settings& the_settings() {
  static const settings loaded;
  return loaded;
}

std::mutex changing;
bool grown = false;
bool shrunk = false;

std::atomic<bool> failed_once{false};

std::mutex ending;
std::condition_variable end_found;
bool end_was_found = false;

void found_end() {
  {
    const std::scoped_lock lock(ending);
    end_was_found = true;
  }
  end_found.notify_all();
}

void wait_for_end() {
  std::unique_lock lock(ending);
  end_found.wait(lock, [] { return end_was_found; });
}

void write_whole(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written <= 0) {
      return;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void log_call(const char* how) {
  if (the_settings().log == nullptr) {
    return;
  }
  const int fd = open(the_settings().log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    return;
  }
  const std::string line = std::string(how) + " " + std::to_string(gettid()) + "\n";
  write_whole(fd, line.data(), line.size());
  close(fd);
}

bool covers(std::optional<off_t> point, off_t offset, size_t count) {
  return point && offset <= *point && *point < offset + static_cast<off_t>(count);
}

void append_file(const char* from) {
  const int source = open(from, O_RDONLY | O_CLOEXEC);
  const int target = open("/proc/self/fd/0", O_WRONLY | O_APPEND | O_CLOEXEC);
  if (source >= 0 && target >= 0) {
    std::vector<char> buffer(1 << 16);
    for (ssize_t got = 0; (got = read(source, buffer.data(), buffer.size())) > 0;) {
      write_whole(target, buffer.data(), static_cast<size_t>(got));
    }
  }
  if (source >= 0) {
    close(source);
  }
  if (target >= 0) {
    close(target);
  }
}

void cut_file(off_t size) {
  const int target = open("/proc/self/fd/0", O_WRONLY | O_CLOEXEC);
  if (target >= 0) {
    const int cut = ftruncate(target, size);
    (void)cut;
    close(target);
  }
}

// Makes the change the settings ask for at this read, if it is the first to
// reach its offset.
void change_file(off_t offset, size_t count) {
  const settings& s = the_settings();
  if (!covers(s.grow_at, offset, count) && !covers(s.shrink_at, offset, count)) {
    return;
  }
  const std::scoped_lock lock(changing);
  if (covers(s.grow_at, offset, count) && !grown && s.grow_with != nullptr) {
    grown = true;
    if (s.grow_after_end) {
      wait_for_end();
    }
    append_file(s.grow_with);
  }
  if (covers(s.shrink_at, offset, count) && !shrunk && s.shrink_to) {
    shrunk = true;
    cut_file(*s.shrink_to);
  }
}

// How much of a read at `offset` may go ahead before `point`; nothing if
// it starts there.
std::optional<size_t> allowed_before(std::optional<off_t> point, off_t offset, size_t count) {
  if (!covers(point, offset, count)) {
    return count;
  }
  if (offset == *point) {
    return std::nullopt;
  }
  return static_cast<size_t>(*point - offset);
}

// How much of a read at `offset` may go ahead; nothing if it fails with
// EIO. Of two reads that start at the offset that fails once, only one
// fails.
std::optional<size_t> allowed(off_t offset, size_t count) {
  const std::optional<size_t> may = allowed_before(the_settings().fail_at, offset, count);
  if (!may || failed_once.load()) {
    return may;
  }
  const std::optional<size_t> once = allowed_before(the_settings().fail_once_at, offset, *may);
  if (!once && failed_once.exchange(true)) {
    return may;
  }
  return once;
}

// Whether this read is one that WENDLE_FAULT_EAGAIN_EVERY has fail. The
// count is the thread's own, so that the read made again after one that
// failed goes through, however the threads' reads interleave.
bool would_block_now() {
  static const long every = [] {
    const char* value = std::getenv("WENDLE_FAULT_EAGAIN_EVERY");
    return value == nullptr ? 0L : std::strtol(value, nullptr, 10);
  }();
  thread_local long reads = 0;
  return every > 0 && ++reads % every == 0;
}

ssize_t faulty_read(int fd, void* buffer, size_t count, off_t offset, bool positioned) {
  static const auto real_read = reinterpret_cast<read_function>(dlsym(RTLD_NEXT, "read"));
  static const auto real_pread = reinterpret_cast<pread_function>(dlsym(RTLD_NEXT, "pread"));
  if (fd == STDIN_FILENO) {
    log_call(positioned ? "pread" : "read");
  }
  if (fd == STDIN_FILENO && offset >= 0) {
    if (would_block_now()) {
      errno = EAGAIN;
      return -1;
    }
    change_file(offset, count);
    const std::optional<size_t> may = allowed(offset, count);
    if (!may) {
      errno = EIO;
      return -1;
    }
    count = *may;
  }
  const ssize_t got = positioned ? real_pread(fd, buffer, count, offset) : real_read(fd, buffer, count);
  if (fd == STDIN_FILENO && offset >= 0 && got == 0 && count > 0) {
    found_end();
  }
  return got;
}

// NOLINTEND(concurrency-mt-unsafe,cppcoreguidelines-pro-type-vararg,cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace

extern "C" {

// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)

ssize_t read(int fd, void* buffer, size_t count) {
  // A descriptor that cannot seek, such as a pipe, is only logged.
  const off_t offset = fd == STDIN_FILENO ? lseek(fd, 0, SEEK_CUR) : -1;
  return faulty_read(fd, buffer, count, offset, false);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  return faulty_read(fd, buffer, count, offset, true);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return faulty_read(fd, buffer, count, offset, true);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
  using create_function = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real_create = reinterpret_cast<create_function>(dlsym(RTLD_NEXT, "pthread_create"));
  log_call("thread");
  return real_create(thread, attributes, start, argument);
}

// NOLINTEND(readability-inconsistent-declaration-parameter-name)

}
