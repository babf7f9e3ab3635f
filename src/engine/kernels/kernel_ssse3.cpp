// The SSSE3 kernel, for x86-64 processors without AVX2: the 128-bit layer
// (vector128_layer.hpp) on SSSE3's byte shuffle, for the lanes on input as
// read and the candidate pass for a line or pieces in place and where the
// lanes' squeeze table cannot be had.
#include "kernel_prelude.hpp"

#include "target_ssse3_begin.hpp"

#include "generic/kernel_body.hpp"
#include "vector128_ssse3.hpp"
#include "vector128_scanner.hpp"

namespace wendle::detail {
struct ssse3::region : ssse3::vector128_region<ssse3::vector128> {};
template struct kernel_passes<ssse3::region>;
}  // namespace wendle::detail

#include "target_end.hpp"
