// The AVX-512 kernel: input as read, rewritten in lanes of 64 positions
// (avx512_lanes.hpp). A line and pieces in place are short, and take the
// AVX2 candidate pass.
#include <immintrin.h>

#include "kernel.hpp"

// The byte compress is VBMI2's; byte compares into masks and byte-masked
// shuffles are BW's. LZCNT finds the last line feed of a block in one
// instruction, as in the AVX2 kernel.
#define WENDLE_AVX512 \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,popcnt,lzcnt,bmi,bmi2")))

#include "avx512_lanes.hpp"

namespace wendle::detail {

WENDLE_AVX512 std::size_t rewrite_block_avx512(const char* from, std::size_t length, char* to) {
  return run_lane_pass(avx512_lanes{}, from, length, to);
}

}  // namespace wendle::detail
