// The SIMD128 kernel, in the WebAssembly module built with it: the 128-bit
// layer (vector128_layer.hpp) on SIMD128, for the lanes on input as read
// and the candidate pass for a line or pieces in place and where the
// lanes' squeeze table cannot be had.
#include "kernel_prelude.hpp"

#include "target_simd128_begin.hpp"

#include "generic/kernel_body.hpp"
#include "vector128_wasm.hpp"
#include "vector128_scanner.hpp"

namespace wendle::detail {
struct simd128::region : simd128::vector128_region<simd128::vector128> {};
template struct kernel_passes<simd128::region>;
}  // namespace wendle::detail

#include "target_end.hpp"
