#include "pipe_gift.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "retried_call.hpp"

namespace wendle::io {
namespace {

// Rounds `bytes` up to whole pages.
std::size_t whole_pages(std::size_t bytes) { return (bytes + page_size() - 1) / page_size() * page_size(); }

// vmsplice waits for room whatever the descriptor's flags say, so a
// descriptor that must not block is asked not to.
unsigned gift_flags(int fd) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl is the system's one call for a descriptor's flags
  const int status = fcntl(fd, F_GETFL);
  return status >= 0 && (status & O_NONBLOCK) != 0 ? SPLICE_F_NONBLOCK : 0U;
}

// A system call filter may refuse vmsplice, and a descriptor may be a
// pipe's end that vmsplice does not take; a write is then made instead,
// and says what is wrong if anything is.
bool refused(int error) { return error == ENOSYS || error == EPERM || error == EINVAL || error == EBADF; }

}  // namespace

bool is_pipe(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

std::size_t page_size() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Mapped with room to move the start to the alignment; the pages before
// it and past the end are never touched, so they take no memory.
page_block::page_block(std::size_t bytes, std::size_t alignment)
    : size_(whole_pages(bytes) + alignment - page_size()) {
  void* const pages = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) {
    size_ = 0;
    return;
  }
  // A huge page would be split at the first pages let go of.
  (void)madvise(pages, size_, MADV_NOHUGEPAGE);
  mapping_ = pages;
  const auto start = reinterpret_cast<std::uintptr_t>(pages);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast): an address, rounded up
  data_ = static_cast<char*>(pages) + ((alignment - start % alignment) % alignment);
}

page_block::~page_block() {
  if (mapping_ != nullptr) {
    (void)munmap(mapping_, size_);
  }
}

int give_all(int fd, std::span<const char> text) {
  const unsigned flags = gift_flags(fd);
  int error = 0;
  std::span<const char> left = text;
  while (!left.empty()) {
    const transfer_result given = retried_call(fd, readiness::output, [&] {
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): vmsplice reads the pages and never writes them
      const iovec pages{const_cast<char*>(left.data()), left.size()};
      return vmsplice(fd, &pages, 1, flags);
    });
    if (given.error != 0) {
      if (refused(given.error)) {
        error = write_all(fd, std::string_view(left.data(), left.size()));
        left = {};
      } else {
        error = given.error;
      }
      break;
    }
    if (given.count == 0) {
      error = ENOSPC;
      break;
    }
    left = left.subspan(given.count);
  }
  return error;
}

void renew(std::span<char> pages) {
  const std::size_t bytes = whole_pages(pages.size());
  (void)madvise(pages.data(), bytes, MADV_DONTNEED);
#if defined(MADV_POPULATE_WRITE)
  // Refused before Linux 5.14, and then each page is given at its first
  // touch, as anywhere else.
  (void)madvise(pages.data(), bytes, MADV_POPULATE_WRITE);
#endif
}

}  // namespace wendle::io
