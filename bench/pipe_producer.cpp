// Writes a file to standard output again and again, from memory, in writes
// of 1 MiB, until a given number of bytes has gone: a producer that is
// never the slow end of a pipe, as a program that makes its text would be.
//
// Usage: pipe_producer FILE BYTES
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::size_t write_bytes = std::size_t{1} << 20;

bool write_all(std::span<const char> data) {
  while (!data.empty()) {
    const ssize_t written = write(STDOUT_FILENO, data.data(), data.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span arguments(argv, static_cast<std::size_t>(argc));
  if (arguments.size() != 3) {
    std::fputs("usage: pipe_producer FILE BYTES\n", stderr);
    return 2;
  }
  const int source = open(arguments[1], O_RDONLY | O_CLOEXEC);
  std::vector<char> text;
  for (std::vector<char> part(write_bytes); source >= 0;) {
    const ssize_t got = read(source, part.data(), part.size());
    if (got <= 0) {
      break;
    }
    text.insert(text.end(), part.begin(), part.begin() + got);
  }
  if (source < 0 || text.empty()) {
    std::perror("pipe_producer: no text to write");
    return 2;
  }
  (void)close(source);
  // Whole copies of the text, enough that a write of 1 MiB from anywhere
  // in the first copy fits: every write but the last is 1 MiB.
  std::vector<char> repeated;
  while (repeated.size() < text.size() + write_bytes) {
    repeated.insert(repeated.end(), text.begin(), text.end());
  }
  unsigned long long left = std::strtoull(arguments[2], nullptr, 10);
  for (std::size_t at = 0; left > 0;) {
    const std::size_t size = std::min<unsigned long long>(write_bytes, left);
    if (!write_all(std::span(repeated).subspan(at, size))) {
      std::perror("pipe_producer: write");
      return 1;
    }
    left -= size;
    at = (at + size) % text.size();
  }
  return 0;
}
