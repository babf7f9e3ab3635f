// Prints the name of the kernel the engine it is linked with has chosen:
// linked with the same engine objects as a program built with a fixed
// kernel, it shows which kernel that program runs.
#include <cstdio>

#include "kernel.hpp"

int main() {
  const std::string_view name = wendle::detail::chosen_kernel().name;
  std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
  return 0;
}
