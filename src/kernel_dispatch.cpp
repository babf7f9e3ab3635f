// Choosing a kernel once, by what the processor can do.
#include <array>

#include "kernel.hpp"

namespace wendle::detail {
namespace {

constexpr kernel_entry scalar_entry{"scalar", rewrite_line_scalar, rewrite_pieces_scalar,
                                       rewrite_block_scalar};

#if defined(WENDLE_SSE2_KERNEL)
constexpr kernel_entry sse2_entry{"sse2", rewrite_line_sse2, rewrite_pieces_sse2, rewrite_block_sse2};
#endif

#if defined(__x86_64__)
constexpr kernel_entry avx2_entry{"avx2", rewrite_line_avx2, rewrite_pieces_avx2, rewrite_block_avx2};

const std::array<kernel_entry, 3> with_avx2 = {scalar_entry, sse2_entry, avx2_entry};
const std::array<kernel_entry, 2> without_avx2 = {scalar_entry, sse2_entry};

std::span<const kernel_entry> detect() {
  if (__builtin_cpu_supports("avx2")) {
    return with_avx2;
  }
  return without_avx2;
}
#elif defined(WENDLE_SSE2_KERNEL)
// A WebAssembly runtime without SIMD128 cannot load the module at all, so
// a module built with it can take the kernel for granted.
const std::array<kernel_entry, 2> with_sse2 = {scalar_entry, sse2_entry};

std::span<const kernel_entry> detect() { return with_sse2; }
#else
const std::array<kernel_entry, 1> only_scalar = {scalar_entry};

std::span<const kernel_entry> detect() { return only_scalar; }
#endif

const kernel_entry& choose() {
#if defined(WENDLE_KERNEL)
  // A build for testing, or for a processor the detection misjudges, can
  // fix the kernel by name.
  for (const kernel_entry& entry : available_kernels()) {
    if (entry.name == WENDLE_KERNEL) {
      return entry;
    }
  }
#endif
  return available_kernels().back();
}

}  // namespace

std::span<const kernel_entry> available_kernels() {
  static const std::span<const kernel_entry> kernels = detect();
  return kernels;
}

const kernel_entry& chosen_kernel() {
  static const kernel_entry& entry = choose();
  return entry;
}

}  // namespace wendle::detail
