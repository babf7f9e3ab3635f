// Choosing a kernel once, by what the processor can do.
#include <array>
#include <string_view>

#include "kernel.hpp"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace wendle::detail {
namespace {

#if defined(WENDLE_KERNEL)
// A build that fixes a kernel by a name no kernel has must not quietly
// run another one instead.
constexpr bool names_a_kernel(std::string_view name) {
#if defined(__x86_64__)
  return name == "scalar" || name == "sse2" || name == "avx2" || name == "avx2_lanes";
#else
  return name == "scalar";
#endif
}
static_assert(names_a_kernel(WENDLE_KERNEL),
              "WENDLE_KERNEL names no kernel of this build: scalar, and on x86-64 sse2, avx2 or avx2_lanes");
#endif

constexpr kernel_entry scalar_entry{"scalar", rewrite_line_scalar, rewrite_pieces_scalar,
                                       rewrite_block_scalar};

#if defined(WENDLE_SSE2_KERNEL)
constexpr kernel_entry sse2_entry{"sse2", rewrite_line_sse2, rewrite_pieces_sse2, rewrite_block_sse2};
#endif

#if defined(__x86_64__)
// Two AVX2 kernels, which differ in blocks, the input as read: the
// candidate pass, and the lanes, which work out every position at once.
// The lanes run faster on prose, six to eight times as fast on text dense
// with matches, and come last, to be chosen; the candidate pass stays for
// a fixed-kernel build and for comparison.
constexpr kernel_entry avx2_entry{"avx2", rewrite_line_avx2, rewrite_pieces_avx2, rewrite_block_avx2};
constexpr kernel_entry lanes_entry{"avx2_lanes", rewrite_line_avx2, rewrite_pieces_avx2, rewrite_block_lanes_avx2};

const std::array<kernel_entry, 4> with_avx2 = {scalar_entry, sse2_entry, avx2_entry, lanes_entry};
const std::array<kernel_entry, 2> without_avx2 = {scalar_entry, sse2_entry};

// Every processor with AVX2 has LZCNT too, as far as we know; it has a
// bit of its own all the same.
bool has_lzcnt() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  return __get_cpuid(0x80000001U, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_LZCNT) != 0;
}

std::span<const kernel_entry> detect() {
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && has_lzcnt()) {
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
  // fix the kernel by name; it runs that kernel if the processor can.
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
