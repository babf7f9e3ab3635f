// A slow producer's latency: runs a filter between two pipes, writes it
// one line at a time, and times each line from its write into the pipe to
// the arrival of the filter's line for it at the reader, the next line
// being written only then. A first line, not timed, lets the filter start.
// Prints the median and the worst in microseconds, and each line's time
// after them.
//
// Usage: line_latency LINES PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

double now_us() {
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  return static_cast<double>(at.tv_sec) * 1e6 + static_cast<double>(at.tv_nsec) / 1e3;
}

bool write_all(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t written = write(fd, text.data() + at, text.size() - at);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    at += static_cast<std::size_t>(written);
  }
  return true;
}

// Reads until a line feed has arrived; false at the end of the output.
bool read_line(int fd) {
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      return false;
    }
    if (std::find(buffer.begin(), buffer.begin() + got, '\n') != buffer.begin() + got) {
      return true;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::span arguments(argv, static_cast<std::size_t>(argc));
  if (arguments.size() < 3) {
    std::fputs("usage: line_latency LINES PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const long lines = std::strtol(arguments[1], nullptr, 10);
  std::array<int, 2> input{};
  std::array<int, 2> output{};
  if (lines < 1 || pipe(input.data()) != 0 || pipe(output.data()) != 0) {
    std::fputs("line_latency: no pipes, or no lines to time\n", stderr);
    return 2;
  }
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (dup2(input[0], STDIN_FILENO) < 0 || dup2(output[1], STDOUT_FILENO) < 0 || null < 0 ||
        dup2(null, STDERR_FILENO) < 0) {
      _exit(127);
    }
    for (const int fd : {input[0], input[1], output[0], output[1], null}) {
      (void)close(fd);
    }
    execvp(arguments[2], arguments.subspan(2).data());
    _exit(127);
  }
  (void)close(input[0]);
  (void)close(output[1]);
  if (child < 0 || !write_all(input[1], "Hello there, this is my house\n") || !read_line(output[0])) {
    std::fputs("line_latency: the program did not answer\n", stderr);
    return 2;
  }
  std::vector<double> times;
  for (long line = 0; line < lines; ++line) {
    const std::string text = "The lady said this is my house number " + std::to_string(line) + "\n";
    const double start = now_us();
    if (!write_all(input[1], text) || !read_line(output[0])) {
      std::fputs("line_latency: the program stopped answering\n", stderr);
      return 2;
    }
    times.push_back(now_us() - start);
  }
  (void)close(input[1]);
  int status = 0;
  (void)waitpid(child, &status, 0);
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%.1f %.1f\n", sorted[sorted.size() / 2], sorted.back());
  for (const double time : times) {
    std::printf("%.1f\n", time);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
