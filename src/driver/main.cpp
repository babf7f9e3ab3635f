// wendle: reads standard input, rewrites it piece by piece and writes it
// to standard output. The banner goes to standard error, so that
// redirecting standard output captures only the rewritten text.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include "descriptor.hpp"
#include "message.hpp"
#include "same_file.hpp"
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
        if (const std::size_t line_feed = text.find('\n'); line_feed != std::string_view::npos) {
          length = line_feed + 1;
        }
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

// The one line that says why the run failed, put together in place: a run
// that fails may be one with no memory to spare.
void report(std::initializer_list<std::string_view> parts) {
  std::array<char, 256> line{};
  std::size_t length = 0;
  for (std::string_view part : parts) {
    part = part.substr(0, line.size() - 1 - length);
    length = static_cast<std::size_t>(std::copy(part.begin(), part.end(), line.begin() + length) - line.begin());
  }
  line.at(length++) = '\n';
  wendle::io::write_without_waiting(STDERR_FILENO, std::string_view(line.data(), length));
}

int fail(std::string_view what, int error) {
  report({"wendle: ", what, ": ", std::strerror(error)});
  return 1;
}

// The translator's buffers, some 130 KB, are the only memory the run
// takes, all of it here, before the first read. They come from the heap
// so that a system short of memory can say so: static storage it could
// not give would kill the program as it starts, with no word of why. And
// they come from malloc, which answers no memory with a null pointer,
// where the C++ runtime's allocation, even the nothrow one, first throws
// an exception it may have no memory to make.
struct filter_deleter {
  void operator()(wendle::translator* filter) const {
    std::destroy_at(filter);
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): see above
    std::free(filter);
  }
};
using filter_pointer = std::unique_ptr<wendle::translator, filter_deleter>;

filter_pointer make_filter(wendle::translator::sink output) {
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): see above
  void* memory = std::malloc(sizeof(wendle::translator));
  if (memory == nullptr) {
    return nullptr;
  }
  return filter_pointer(std::construct_at(static_cast<wendle::translator*>(memory), std::move(output)));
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
  wendle::io::write_without_waiting(STDERR_FILENO, banner);

  if (wendle::io::output_overwrites_input(STDIN_FILENO, STDOUT_FILENO)) {
    report({"wendle: input file is output file"});
    return 1;
  }

#if !defined(_WIN32)
  // A large regular file is rewritten on several threads; all else streams.
  if (const auto run = wendle::file::filter_file(STDIN_FILENO, STDOUT_FILENO)) {
    return end_run(run->read_error, run->write_error);
  }
#endif

  standard_output output(isatty(STDOUT_FILENO) == 1);
  const filter_pointer held = make_filter([&output](std::string_view text) { output.write(text); });
  if (!held) {
    report({"wendle: ", std::strerror(ENOMEM)});
    return 1;
  }
  wendle::translator& filter = *held;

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
