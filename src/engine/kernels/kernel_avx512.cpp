// The AVX-512 kernel: input as read, rewritten in lanes of 64 positions
// (avx512_lanes.hpp). A line and pieces in place are short, and take the
// AVX2 kernel's candidate pass.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "byte_moves.hpp"
#include "inlining.hpp"
#include "kernel_functions.hpp"
#include "lane_effects.hpp"
#include "pass_mode.hpp"
#include "piece_end.hpp"
#include "utf8_cut.hpp"
#include "wendle/wendle.hpp"

#include "target_avx512_begin.hpp"

#include "lane_pass.hpp"
#include "avx512_lanes.hpp"

namespace wendle::detail {

std::size_t rewrite_block_avx512(const char* from, std::size_t length, char* to) {
  return run_lane_pass(avx512_lanes{}, from, length, to);
}

}  // namespace wendle::detail

#include "target_end.hpp"
