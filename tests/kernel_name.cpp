// Prints the name of the kernel the engine it is linked with runs, as the
// public API reports it: linked with an engine built with a fixed kernel,
// it shows that fixing works.
#include <iostream>

#include "wendle/wendle.hpp"

int main() {
  std::cout << wendle::kernel_name() << '\n';
  return 0;
}
