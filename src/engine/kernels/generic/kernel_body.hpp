// A kernel's four passes, written once for every kernel: each kernel's
// file compiles them in its target region, for its instruction set, over
// the description of the region it gives in the region's namespace:
//   scanner: the candidate pass's (run_pass.hpp), for a line and pieces in
//     place, and for input as read where there are no lanes, or where the
//     lanes' squeeze table cannot be had;
//   layer: the instruction set's layer of the lanes (generic/lanes.hpp),
//     for input as read; a kernel without lanes gives none.
// The kernel's file then instantiates kernel_passes for its region.
#pragma once

#ifndef WENDLE_TARGET_REGION
#error "generic/kernel_body.hpp is included inside a kernel's target region"
#endif

#include <cstddef>

#include "generic/lane_pass.hpp"
#include "generic/lanes.hpp"
#include "kernel_functions.hpp"
#include "pass_mode.hpp"
#include "run_pass.hpp"
#include "squeeze_orders.hpp"

namespace wendle::detail {

template <typename region>
std::size_t kernel_passes<region>::rewrite_line(char* text, std::size_t length) {
  return run_pass<typename region::scanner, pass_mode::line>(text, length, text);
}

template <typename region>
std::size_t kernel_passes<region>::rewrite_pieces(char* text, std::size_t length) {
  return run_pass<typename region::scanner, pass_mode::pieces>(text, length, text);
}

template <typename region>
std::size_t kernel_passes<region>::rewrite_block_candidates(const char* from, std::size_t length, char* to) {
  return run_pass<typename region::scanner, pass_mode::block>(from, length, to);
}

template <typename region>
std::size_t kernel_passes<region>::rewrite_block(const char* from, std::size_t length, char* to) {
  if constexpr (requires { typename region::layer; }) {
    const squeeze_order_table* const orders = squeeze_orders();
    if (orders == nullptr) {
      return rewrite_block_candidates(from, length, to);
    }
    return run_lane_pass(WENDLE_TARGET_REGION::lanes<typename region::layer>(*orders), from, length, to);
  } else {
    return rewrite_block_candidates(from, length, to);
  }
}

}  // namespace wendle::detail
