// wendle: reads standard input, rewrites it piece by piece and writes it
// to standard output. The banner goes to standard error, so that
// redirecting standard output captures only the rewritten text.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "failure_report.hpp"
#include "message.hpp"
#include "output_close.hpp"
#include "pipe_capacity.hpp"
#include "same_file.hpp"
#include "standard_output.hpp"
#include "stream_filter.hpp"
#include "translator_memory.hpp"
#if defined(WENDLE_FILE_THREADS)
#include "thread_plan.hpp"
#endif
#include "wendle/wendle.hpp"

namespace {

constexpr std::string_view banner =
    "\n\nQuillmoor Software 'Mardlow Style' text translator V1.0\n\n"
    "Usage: WENDLE [< input.txt [[> output.txt]]\n\n"
    "If input.txt is omitted input is from the keyboard until you enter Ctrl-Z.\n"
    "Output is to the screen, or output.txt if specified\n\n";

// The end of a run that has written all it could: a failed write first,
// then the close, then a failed read.
int end_run(int read_error, int write_error) {
  using wendle::io::report_failure;
  if (write_error != 0) {
    return report_failure("error writing standard output", write_error);
  }
  if (const int error = wendle::io::close_output(STDOUT_FILENO); error != 0) {
    return report_failure("error writing standard output", error);
  }
  if (read_error != 0) {
    return report_failure("error reading standard input", read_error);
  }
  return 0;
}

}  // namespace

int main() {
  wendle::io::write_without_waiting(STDERR_FILENO, banner);

  if (wendle::io::output_overwrites_input(STDIN_FILENO, STDOUT_FILENO)) {
    return wendle::io::report_failure("input file is output file");
  }
  wendle::io::grow_pipe(STDIN_FILENO, wendle::io::pipe_room);
  wendle::io::grow_pipe(STDOUT_FILENO, wendle::io::pipe_room);

#if defined(WENDLE_FILE_THREADS)
  // A large regular file, and a stream that is not a terminal, are
  // rewritten on several threads, as planned; all else streams on one, and
  // so does an input whose run could not start after all.
  if (const auto plan = wendle::threads::plan_threads(STDIN_FILENO, STDOUT_FILENO)) {
    if (const auto run = wendle::threads::run_on_threads(*plan)) {
      return end_run(run->read_error, run->write_error);
    }
  }
#endif

  wendle::io::standard_output output(isatty(STDOUT_FILENO) == 1);
  const wendle::io::translator_pointer filter =
      wendle::io::make_translator([&output](std::string_view text) { output.write(text); });
  if (!filter) {
    return wendle::io::report_failure(std::strerror(ENOMEM));
  }
  const int read_error = wendle::io::filter_stream(STDIN_FILENO, *filter, output);
  return end_run(read_error, output.error());
}
