// Output given to a pipe rather than copied into it. A write copies each
// page into the pipe under the pipe's lock, which the reader needs for
// its own copy out, so a fast reader waits on every write. vmsplice hands
// the pages themselves to the pipe in a moment. The program then lets go
// of them, so that nothing it rewrites later can change what the reader
// gets, and the next use of that memory is given fresh pages.
#pragma once

#include <cstddef>
#include <span>

namespace wendle::io {

// Whether `fd` is a pipe, the one kind of output that pages can be given to.
[[nodiscard]] bool is_pipe(int fd);

// The page size, to which a page block's parts are rounded.
[[nodiscard]] std::size_t page_size();

// The memory one page of page tables maps with 4 KiB pages on x86-64 and
// aarch64. The system locks a page of page tables to change it, so
// buffers whose pages are given away and renewed at once each start one
// such span, on page tables of their own.
inline constexpr std::size_t page_table_span = std::size_t{2} << 20;

// Pages of the program's own, mapped apart from everything else, so that
// letting go of some takes nothing else with them.
class page_block {
 public:
  // Maps at least `bytes`, left untouched, starting at a multiple of
  // `alignment`, a multiple of the page size; holds nothing if the system
  // refuses.
  page_block(std::size_t bytes, std::size_t alignment);
  page_block(const page_block&) = delete;
  page_block& operator=(const page_block&) = delete;
  page_block(page_block&&) = delete;
  page_block& operator=(page_block&&) = delete;
  ~page_block();

  [[nodiscard]] char* data() const { return data_; }
  [[nodiscard]] bool mapped() const { return data_ != nullptr; }

 private:
  char* data_ = nullptr;
  void* mapping_ = nullptr;  // where the pages mapped start, before the alignment
  std::size_t size_ = 0;     // how much was mapped
};

// Below this, a copy costs less than giving pages away and renewing them.
inline constexpr std::size_t least_gift = std::size_t{1} << 16;

// Gives all of `text`, which begins a page of a page block, to the pipe
// `fd`. The pipe holds those pages until they are read, so nothing may be
// written into them again until they are renewed. A system that will not
// give pages has `text` written instead. Returns 0, or the errno value of
// the failure; a pipe that takes nothing fails with ENOSPC, as a write
// does.
int give_all(int fd, std::span<const char> text);

// Lets go of `pages`, a page block's, given to a pipe, and gives that
// memory fresh pages at once, so that rewriting into it takes no fault
// for each page. They read as zeros.
void renew(std::span<char> pages);

}  // namespace wendle::io
