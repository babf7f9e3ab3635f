// Prints the name of the kernel the engine it is linked with runs: linked
// with an engine built with a fixed kernel, it shows that fixing works.
#include <iostream>

#include "kernel_registry.hpp"

int main() {
  std::cout << wendle::detail::chosen_kernel().name << '\n';
  return 0;
}
