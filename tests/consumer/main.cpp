// A program of someone else's that embeds the engine: uses each of its
// interfaces once and prints what they give (expected.txt). It builds as
// C++17 and as C++20.
#include <wendle/wendle.hpp>

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>

int main() {
  std::string piece = "Hello there, this is my house";
  piece.resize(wendle::rewrite_line(piece.data(), piece.size()));
  std::cout << piece << '\n';

  std::cout << wendle::translate("The cat sat on the mat\nwith the lady");

  wendle::translator stream([](std::string_view text) { std::cout << text; });
  stream.feed("They thought");
  stream.feed(" nothing of it\n");
  // The rest as though read straight into the translator's own space.
  const std::string_view rest = "Mouth";
  const wendle::char_span space = stream.input_space();
  const std::size_t count = std::min(space.size(), rest.size());
  std::copy_n(rest.data(), count, space.data());
  stream.commit(count);
  stream.finish();
  return 0;
}
