// Loaded into the program under test with LD_PRELOAD: faults of the
// standard streams that a real device gives only now and then, made to
// happen every time.
//
//   WENDLE_READ_FAILS_AFTER=N   standard input delivers N bytes, then every
//                               read fails with EIO
//   WENDLE_WRITE_RETURNS_ZERO   every write to standard output, and every
//                               vmsplice into it, reports 0 bytes written
//                               and writes nothing
//   WENDLE_VMSPLICE_REFUSED     vmsplice fails with ENOSYS, as where a
//                               system call filter leaves it out
#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

using read_function = ssize_t (*)(int, void*, std::size_t);
using write_function = ssize_t (*)(int, const void*, std::size_t);
using vmsplice_function = ssize_t (*)(int, const iovec*, std::size_t, unsigned);

// -1: no read fault.
long long readable_before_failure() {
  const char* setting = std::getenv("WENDLE_READ_FAILS_AFTER");
  return setting == nullptr ? -1 : std::strtoll(setting, nullptr, 10);
}

// What standard input may still deliver. A stream on threads is read by one
// thread at a time, though not always the same one.
std::atomic<long long> read_budget = readable_before_failure();  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
const bool write_returns_zero = std::getenv("WENDLE_WRITE_RETURNS_ZERO") != nullptr;
const bool vmsplice_refused = std::getenv("WENDLE_VMSPLICE_REFUSED") != nullptr;

}  // namespace

// The C library's declarations name the parameters with reserved names.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
  static const auto real_read = reinterpret_cast<read_function>(dlsym(RTLD_NEXT, "read"));
  if (fd != STDIN_FILENO || read_budget < 0) {
    return real_read(fd, buffer, count);
  }
  if (read_budget == 0) {
    errno = EIO;
    return -1;
  }
  const auto left = static_cast<std::size_t>(read_budget.load());
  const std::size_t wanted = count < left ? count : left;
  const ssize_t got = real_read(fd, buffer, wanted);
  if (got > 0) {
    read_budget -= got;
  }
  return got;
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* data, std::size_t count) {
  static const auto real_write = reinterpret_cast<write_function>(dlsym(RTLD_NEXT, "write"));
  if (fd == STDOUT_FILENO && write_returns_zero) {
    return 0;
  }
  return real_write(fd, data, count);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t vmsplice(int fd, const iovec* pages, std::size_t count, unsigned flags) {
  static const auto real_vmsplice = reinterpret_cast<vmsplice_function>(dlsym(RTLD_NEXT, "vmsplice"));
  if (vmsplice_refused) {
    errno = ENOSYS;
    return -1;
  }
  if (fd == STDOUT_FILENO && write_returns_zero) {
    return 0;
  }
  return real_vmsplice(fd, pages, count, flags);
}
