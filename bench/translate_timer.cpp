// wendle::translate timed on a file's bytes, for bench/python_speed.py to
// set beside the Python package on the same bytes: the best over ROUNDS
// of REPEAT calls in a row, each call on the whole file held in memory,
// as seconds a call, and the output's size. The output of each call is
// freed after its time is taken.
// Usage: translate_timer FILE ROUNDS REPEAT
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "wendle/wendle.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  if (arguments.size() != 4) {
    std::cerr << "usage: translate_timer FILE ROUNDS REPEAT\n";
    return 2;
  }
  std::ifstream file(arguments[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const int rounds = std::stoi(arguments[2]);
  const int repeat = std::stoi(arguments[3]);
  std::vector<std::string> outputs(static_cast<std::size_t>(repeat));
  double best = std::numeric_limits<double>::infinity();
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (std::string& output : outputs) {
      output = wendle::translate(text);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / repeat);
    if (round + 1 < rounds) {
      std::vector<std::string>(outputs.size()).swap(outputs);
    }
  }
  std::cout << best << ' ' << outputs.front().size() << '\n';
}
