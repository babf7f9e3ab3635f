// wendle: reads standard input, rewrites it piece by piece and writes it
// to standard output. The banner goes to standard error, so that
// redirecting standard output captures only the rewritten text.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "descriptor.hpp"
#if !defined(_WIN32)
#include "file_filter.hpp"
#endif
#include "wendle/wendle.hpp"

namespace {

constexpr std::string_view banner =
    "\n\nQuillmoor Software 'Mardlow Style' text translator V1.0\n\n"
    "Usage: WENDLE [< input.txt [[> output.txt]]\n\n"
    "If input.txt is omitted input is from the keyboard until you enter Ctrl-Z.\n"
    "Output is to the screen, or output.txt if specified\n\n";

// Standard output as the translator's sink. A terminal is written a line
// at a time, so that each line shows as soon as it is rewritten; anything
// else gets the rewritten text in the large blocks the translator hands
// out. After the first failure nothing more is written.
class standard_output {
 public:
  explicit standard_output(bool by_line) : by_line_(by_line) {}

  void write(std::string_view text) {
    while (error_ == 0 && !text.empty()) {
      std::size_t length = text.size();
      if (by_line_) {
        length = std::min(text.find('\n') + 1, text.size());
      }
      error_ = wendle::io::write_all(STDOUT_FILENO, text.substr(0, length));
      text.remove_prefix(length);
    }
  }

  [[nodiscard]] int error() const { return error_; }

 private:
  bool by_line_;
  int error_ = 0;
};

int fail(std::string_view what, int error) {
  std::string message = "wendle: ";
  message += what;
  message += ": ";
  message += std::strerror(error);
  message += '\n';
  (void)wendle::io::write_all(STDERR_FILENO, message);
  return 1;
}

// Where output is held by the system, a close can be the first to report
// that it could not be written. A descriptor that was never open has
// nothing to report.
int close_output() {
  if (close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR) {
    return errno;
  }
  return 0;
}

// The end of a run that has written all it could: a failed write first,
// then the close, then a failed read.
int end_run(int read_error, int write_error) {
  if (write_error != 0) {
    return fail("error writing standard output", write_error);
  }
  if (const int error = close_output(); error != 0) {
    return fail("error writing standard output", error);
  }
  if (read_error != 0) {
    return fail("error reading standard input", read_error);
  }
  return 0;
}

}  // namespace

int main() {
  // Nothing is lost if the banner cannot be shown.
  (void)wendle::io::write_all(STDERR_FILENO, banner);

#if !defined(_WIN32)
  // A large regular file is rewritten on several threads; all else streams.
  if (const auto run = wendle::file::filter_file(STDIN_FILENO, STDOUT_FILENO)) {
    return end_run(run->read_error, run->write_error);
  }
#endif

  standard_output output(isatty(STDOUT_FILENO) == 1);
  wendle::translator filter([&output](std::string_view text) { output.write(text); });

  int read_error = 0;
  for (;;) {
    const wendle::io::read_result got = wendle::io::read_some(STDIN_FILENO, filter.input_space());
    if (got.error != 0) {
      read_error = got.error;
      break;
    }
    if (got.count == 0) {
      break;
    }
    filter.commit(got.count);
    if (output.error() != 0) {
      return fail("error writing standard output", output.error());
    }
  }
  // What was read before a read error is still written.
  filter.finish();
  return end_run(read_error, output.error());
}
