// The AVX-512 kernel: input as read, rewritten in lanes of 64 positions
// (avx512_lanes.hpp). A line and pieces in place are short, and take the
// AVX2 kernel's candidate pass.
#include "kernel_prelude.hpp"

#include "target_avx512_begin.hpp"

#include "avx512_lanes.hpp"
#include "generic/lane_pass.hpp"

namespace wendle::detail::avx512 {

std::size_t rewrite_block(const char* from, std::size_t length, char* to) {
  return run_lane_pass(avx512_lanes{}, from, length, to);
}

}  // namespace wendle::detail::avx512

#include "target_end.hpp"
