#include "failure_report.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "message.hpp"

namespace wendle::io {
namespace {

// Room for the program's name, the longest thing it reports and the
// system's longest reason, with the line feed. Well within the least
// PIPE_BUF (512 bytes), so the line goes out in one write that no other
// writer to the same pipe can split; anything longer is cut short.
constexpr std::size_t longest_line = 256;

// The line is put together in place: a run that fails may be one with no
// memory to spare.
int write_line(std::initializer_list<std::string_view> parts) {
  std::array<char, longest_line> line{};
  std::size_t length = 0;
  for (std::string_view part : parts) {
    part = part.substr(0, line.size() - 1 - length);
    length = static_cast<std::size_t>(std::copy(part.begin(), part.end(), line.begin() + length) - line.begin());
  }
  line.at(length++) = '\n';
  write_without_waiting(STDERR_FILENO, std::string_view(line.data(), length));
  return failure_status;
}

}  // namespace

int report_failure(std::string_view what) { return write_line({"wendle: ", what}); }

int report_failure(std::string_view what, int error) {
  return write_line({"wendle: ", what, ": ", std::strerror(error)});
}

}  // namespace wendle::io
