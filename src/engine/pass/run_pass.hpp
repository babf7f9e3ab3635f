// The passes as kernels run them: over masks of candidates that a
// kernel's scanner gives for many positions at once, or, portably, over
// every position one at a time.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "run_pass.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <cstddef>
#include <type_traits>

#include "inlining.hpp"
#include "pass_mode.hpp"
#include "rewrite_pass.hpp"

namespace wendle::detail {

template <typename mask>
struct scan_masks {
  mask candidates;
  mask line_feeds;
};

// The portable kernel's scanner: no masks, every position looked at one
// at a time.
struct one_at_a_time {};

// The pass, with a scanner that gives masks of the candidates and of the
// line feeds among `width` positions, reading `width + 2` bytes, and
// names the matcher to use.
template <typename scanner, pass_mode mode>
// NOLINTNEXTLINE(readability-non-const-parameter): the pass writes through `to`
WENDLE_ALWAYS_INLINE std::size_t run_pass(const char* from, std::size_t length, char* to) {
  if constexpr (std::is_same_v<scanner, one_at_a_time>) {
    rewrite_pass<mode> pass(from, length, to);
    pass.step_through(0, length);
    return pass.finish();
  } else {
    rewrite_pass<mode, typename scanner::matcher> pass(from, length, to);
    std::size_t at = 0;
    for (; at + scanner::width + 2 <= length; at += scanner::width) {
      const auto masks = scanner::scan(from + at);
      pass.look_at_candidates(at, scanner::width, masks.candidates, masks.line_feeds);
    }
    pass.step_through(at, length);
    return pass.finish();
  }
}

}  // namespace wendle::detail
