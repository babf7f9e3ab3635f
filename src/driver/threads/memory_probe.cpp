#include "memory_probe.hpp"

#include <cstdlib>

namespace wendle::threads {

// The C++ runtime reports a lack of memory by throwing, and a throw needs
// memory of its own, which a heap with nothing left cannot give: so the
// workers' memory is first asked of malloc, which just says no, and given
// back at once. A compiler may drop an allocation that is freed unused and
// take it to have succeeded (clang does), so malloc is called through a
// pointer it cannot see through.
bool memory_for(std::size_t bytes) {
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-avoid-non-const-global-variables): see above
  static void* (*const volatile allocate)(std::size_t) = std::malloc;
  // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): see above
  void* probe = allocate(bytes);
  const bool given = probe != nullptr;
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): see above
  std::free(probe);
  return given;
}

}  // namespace wendle::threads
