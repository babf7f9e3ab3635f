// Loaded into the program under test with LD_PRELOAD: a heap that gives
// small blocks but has no room for a large one. Every malloc, calloc and
// realloc of 1 MiB or more fails with ENOMEM; the rest go to the C
// library's own.
#include <cerrno>
#include <cstddef>

// The C library's own heap, under the names it gives it.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

constexpr std::size_t large = std::size_t{1} << 20;

void* refused() {
  errno = ENOMEM;
  return nullptr;
}

}  // namespace

extern "C" void* malloc(std::size_t size) { return size >= large ? refused() : __libc_malloc(size); }

extern "C" void* calloc(std::size_t count, std::size_t size) {
  return count != 0 && size >= (large + count - 1) / count ? refused() : __libc_calloc(count, size);
}

extern "C" void* realloc(void* memory, std::size_t size) {
  return size >= large ? refused() : __libc_realloc(memory, size);
}
