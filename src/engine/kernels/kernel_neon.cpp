// The NEON kernel, for every aarch64 processor: the 128-bit layer
// (vector128_layer.hpp) on NEON, for the lanes on input as read and the
// candidate pass for a line or pieces in place and where the lanes'
// squeeze table cannot be had.
#include "kernel_prelude.hpp"

#include "target_neon_begin.hpp"

#include "generic/kernel_body.hpp"
#include "vector128_neon.hpp"
#include "vector128_scanner.hpp"

namespace wendle::detail {
struct neon::region : neon::vector128_region<neon::vector128> {};
template struct kernel_passes<neon::region>;
}  // namespace wendle::detail

#include "target_end.hpp"
