// Uses each of the engine's interfaces once and prints what they give.
#include <wendle/wendle.hpp>

#include <iostream>
#include <string>

int main() {
  std::string piece = "Hello there, this is my house";
  piece.resize(wendle::rewrite_line(piece.data(), piece.size()));
  std::cout << piece << '\n';

  std::cout << wendle::translate("The cat sat on the mat\nwith the lady");

  wendle::translator stream([](std::string_view text) { std::cout << text; });
  stream.feed("They thought");
  stream.feed(" nothing of it\nMouth");
  stream.finish();
  return 0;
}
