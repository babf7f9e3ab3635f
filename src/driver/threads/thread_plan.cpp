#include "thread_plan.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include "file_filter.hpp"
#include "pipe_filter.hpp"
#include "thread_count.hpp"

namespace wendle::threads {
namespace {

// Whether `input` is a stream: it cannot be read at offsets, and is not a
// terminal, whose reader types a line at a time.
bool is_stream(int input, const struct stat& status) {
  return (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode)) && isatty(input) != 1;
}

}  // namespace

std::optional<thread_plan> plan_threads(int input, int output) {
  const unsigned wanted = thread_count();
  if (wanted < 2 || isatty(output) == 1) {
    return std::nullopt;
  }
  struct stat status {};
  if (fstat(input, &status) != 0) {
    return std::nullopt;
  }
  if (is_stream(input, status)) {
    return plan_blocks(input, output, wanted);
  }
  return plan_chunks(input, output, wanted, status);
}

std::optional<run_end> run_on_threads(const thread_plan& plan) {
  if (const auto* file = std::get_if<chunk_plan>(&plan)) {
    return filter_file(*file);
  }
  return filter_pipe(std::get<block_plan>(plan));
}

}  // namespace wendle::threads
