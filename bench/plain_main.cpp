// The plain implementation as a program of its own, for comparing speeds:
// reads all of standard input, writes what wendle would.
#include <cstdio>
#include <string>

#include "plain_wendle.hpp"

int main() {
  std::string input;
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    input.append(buffer, got);
  }
  const std::string output = plain::translate(input);
  return std::fwrite(output.data(), 1, output.size(), stdout) == output.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
