// Uses the engine only through the shared object shared_object.cpp makes.
#include <iostream>
#include <string>
#include <string_view>

std::string respelled(std::string_view text);

int main() {
  std::cout << respelled("with the lady\n");
  return 0;
}
