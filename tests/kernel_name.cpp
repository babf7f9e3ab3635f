// Prints the name of the kernel the engine it is linked with has chosen, as
// the public API reports it: linked with the same engine objects as a
// program built with a fixed kernel, it shows which kernel that program
// runs.
#include <iostream>

#include "wendle/wendle.hpp"

int main() {
  std::cout << wendle::kernel_name() << '\n';
  return 0;
}
