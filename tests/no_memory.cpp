// Loaded into the program under test with LD_PRELOAD: a heap with nothing
// to give. Every malloc, calloc and realloc fails with ENOMEM, as they do
// when the system has no memory left for the program.
#include <cerrno>
#include <cstddef>

extern "C" void* malloc(std::size_t /*size*/) {
  errno = ENOMEM;
  return nullptr;
}

extern "C" void* calloc(std::size_t /*count*/, std::size_t /*size*/) {
  errno = ENOMEM;
  return nullptr;
}

extern "C" void* realloc(void* /*memory*/, std::size_t /*size*/) {
  errno = ENOMEM;
  return nullptr;
}
