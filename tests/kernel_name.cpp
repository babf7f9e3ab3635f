// Prints the name of the kernel the engine it is linked with has chosen:
// linked with the same engine objects as a program built with a fixed
// kernel, it shows which kernel that program runs.
#include <iostream>

#include "kernel_registry.hpp"

int main() {
  std::cout << wendle::detail::chosen_kernel().name << '\n';
  return 0;
}
