// The plain implementation as a program of its own, for comparing speeds:
// reads all of standard input, writes what wendle would.
#include <array>
#include <cstdio>
#include <string>

#include "plain_wendle.hpp"

int main() {
  std::string input;
  std::array<char, 1 << 16> buffer{};
  for (std::size_t got = 0; (got = std::fread(buffer.data(), 1, buffer.size(), stdin)) > 0;) {
    input.append(buffer.data(), got);
  }
  const std::string output = plain::translate(input);
  return std::fwrite(output.data(), 1, output.size(), stdout) == output.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
