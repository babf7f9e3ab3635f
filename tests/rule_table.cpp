// Prints the engine's rule table as the library gives it, a rule a line in
// the order applied: where it applies, its pattern and its replacement,
// separated by tabs. The docs' tables are held to it.
#include <iostream>

#include "wendle/wendle.hpp"

int main() {
  for (const wendle::rule& rule : wendle::rules()) {
    const bool at_start = rule.applies == wendle::rule::place::piece_start;
    std::cout << (at_start ? "piece_start" : "anywhere") << '\t' << rule.pattern << '\t' << rule.replacement << '\n';
  }
  return 0;
}
