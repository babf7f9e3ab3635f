// The NEON kernel, for every aarch64 processor: the 128-bit lanes
// (lanes128.hpp) on NEON for input as read, and the candidate pass on
// the same primitives for a line or pieces in place and where the lanes'
// squeeze table cannot be had.
#include <arm_neon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "byte_moves.hpp"
#include "candidate_starts.hpp"
#include "inlining.hpp"
#include "kernel_functions.hpp"
#include "lane_effects.hpp"
#include "pass_mode.hpp"
#include "rule_matcher.hpp"
#include "run_pass.hpp"
#include "squeeze_orders.hpp"
#include "utf8_cut.hpp"
#include "wendle/wendle.hpp"

#include "target_neon_begin.hpp"

#include "lane_pass.hpp"
#include "vector128_neon.hpp"
#include "lanes128.hpp"

namespace wendle::detail {

std::size_t rewrite_line_neon(char* text, std::size_t length) {
  return run_pass<scanner128, pass_mode::line>(text, length, text);
}

std::size_t rewrite_pieces_neon(char* text, std::size_t length) {
  return run_pass<scanner128, pass_mode::pieces>(text, length, text);
}

std::size_t rewrite_block_candidates_neon(const char* from, std::size_t length, char* to) {
  return run_pass<scanner128, pass_mode::block>(from, length, to);
}

std::size_t rewrite_block_neon(const char* from, std::size_t length, char* to) {
  const squeeze_order_table* const orders = squeeze_orders();
  if (orders == nullptr) {
    return rewrite_block_candidates_neon(from, length, to);
  }
  return run_lane_pass(lanes128(*orders), from, length, to);
}

}  // namespace wendle::detail

#include "target_end.hpp"
