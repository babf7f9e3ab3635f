// The portable kernel: looks at every position, one at a time.
#include "kernel_functions.hpp"
#include "pass_mode.hpp"
#include "run_pass.hpp"

namespace wendle::detail {

std::size_t rewrite_line_scalar(char* text, std::size_t length) {
  return run_scalar_pass<pass_mode::line>(text, length, text);
}

std::size_t rewrite_pieces_scalar(char* text, std::size_t length) {
  return run_scalar_pass<pass_mode::pieces>(text, length, text);
}

std::size_t rewrite_block_scalar(const char* from, std::size_t length, char* to) {
  return run_scalar_pass<pass_mode::block>(from, length, to);
}

}  // namespace wendle::detail
