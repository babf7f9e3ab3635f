// The portable kernel: looks at every position, one at a time.
#include "kernel.hpp"
#include "rewrite_pass.hpp"

namespace wendle::detail {

std::size_t rewrite_line_scalar(char* text, std::size_t length) {
  rewrite_pass<false> pass(text, length);
  pass.scan_rest(0);
  return pass.finish();
}

std::size_t rewrite_pieces_scalar(char* text, std::size_t length) {
  rewrite_pass<true> pass(text, length);
  pass.scan_rest(0);
  return pass.finish();
}

}  // namespace wendle::detail
