// The candidate pass's scanner on the 128-bit layer (vector128_layer.hpp),
// for a line or pieces in place, and for input as read where the lanes'
// squeeze table cannot be had: each byte's class looked up by its two
// halves, a stride of the layer a step.
#pragma once

#ifndef WENDLE_TARGET_REGION
#error "vector128_scanner.hpp is included inside a kernel's target region, after its primitives"
#endif

#include <cstddef>

#include "candidate_starts.hpp"
#include "inlining.hpp"
#include "rule_matcher.hpp"
#include "run_pass.hpp"
#include "vector128_layer.hpp"

namespace wendle::detail::WENDLE_TARGET_REGION {

template <typename primitives>
struct vector128_scanner {
  using layer = vector128_layer<primitives>;
  static constexpr std::size_t width = layer::width;
  using matcher = plain_matcher;

  // Not forced inline: the pass it is called from (run_pass.hpp) is
  // compiled outside the target region, and a function of the region
  // cannot be forced into one outside it.
  inline static scan_masks<typename layer::mask> scan(const char* at) {
    const typename layer::bytes first = layer::load(at);
    const typename layer::bytes shared = layer::all(
        layer::all(classify(first, first_class), classify(layer::load(at + 1), second_class)),
        classify(layer::load(at + 2), third_class));
    return {static_cast<typename layer::mask>(~layer::positions(layer::equals(shared, 0))),
            layer::positions(layer::equals(first, '\n'))};
  }

 private:
  WENDLE_ALWAYS_INLINE static typename layer::bytes classify(typename layer::bytes bytes, const class_tables& tables) {
    return layer::all(layer::look_up(primitives::load(tables.low.data()), bytes),
                      layer::look_up(primitives::load(tables.high.data()), layer::high_halves(bytes)));
  }
};

// The description of a region whose kernel is the 128-bit layer's, for
// generic/kernel_body.hpp.
template <typename primitives>
struct vector128_region {
  using scanner = vector128_scanner<primitives>;
  using layer = vector128_layer<primitives>;
};

}  // namespace wendle::detail::WENDLE_TARGET_REGION
