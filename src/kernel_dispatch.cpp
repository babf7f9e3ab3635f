// Choosing a kernel once, by what the processor can do.
#include <array>
#include <string_view>

#include "kernel.hpp"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace wendle::detail {
namespace {

#if defined(WENDLE_KERNEL)
// A build that fixes a kernel by a name no kernel has must not quietly
// run another one instead.
constexpr bool names_a_kernel(std::string_view name) {
#if defined(__x86_64__)
  return name == "scalar" || name == "sse2" || name == "avx2" || name == "avx2_lanes" || name == "avx512_lanes";
#else
  return name == "scalar";
#endif
}
static_assert(names_a_kernel(WENDLE_KERNEL),
              "WENDLE_KERNEL names no kernel of this build: scalar, and on x86-64 sse2, avx2, avx2_lanes or "
              "avx512_lanes");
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

// The AVX-512 lanes work out twice as many positions at once, and need
// no table to squeeze with; they come last where the processor has them.
// A line and pieces stay on the AVX2 candidate pass.
constexpr kernel_entry avx512_entry{"avx512_lanes", rewrite_line_avx2, rewrite_pieces_avx2, rewrite_block_avx512};

const std::array<kernel_entry, 5> with_avx512 = {scalar_entry, sse2_entry, avx2_entry, lanes_entry, avx512_entry};
const std::array<kernel_entry, 4> with_avx2 = {scalar_entry, sse2_entry, avx2_entry, lanes_entry};
const std::array<kernel_entry, 2> without_avx2 = {scalar_entry, sse2_entry};

struct cpuid_registers {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
};

// Every processor with AVX2 has LZCNT too, as far as we know; it has a
// bit of its own all the same.
bool has_lzcnt() {
  cpuid_registers leaf;
  return __get_cpuid(0x80000001U, &leaf.eax, &leaf.ebx, &leaf.ecx, &leaf.edx) != 0 && (leaf.ecx & bit_LZCNT) != 0;
}

// The state the operating system saves on a switch, as XCR0 shows it: the
// SSE and AVX registers, the opmask registers and all of the ZMM registers.
// Without those bits the instructions fault, whatever the processor has.
constexpr unsigned long long avx512_state = 1U << 1U | 1U << 2U | 1U << 5U | 1U << 6U | 1U << 7U;

__attribute__((target("xsave"))) bool system_saves_avx512_state() {
  cpuid_registers leaf;
  const bool has_xgetbv = __get_cpuid(1, &leaf.eax, &leaf.ebx, &leaf.ecx, &leaf.edx) != 0 && (leaf.ecx & bit_OSXSAVE) != 0;
  return has_xgetbv && (_xgetbv(0) & avx512_state) == avx512_state;
}

// AVX512F and BW for the byte logic on 64 positions, the byte tests into
// masks and the byte-masked shuffles; VBMI2 for the byte compress. VL and
// VBMI come with VBMI2 on every processor known to have it, and the kernel
// is built with all five, so the compiler may use any of them: a processor
// that lacked one would be one on which no test of the kernel has run.
bool has_avx512_lanes_instructions() {
  cpuid_registers leaf;
  if (__get_cpuid_count(7, 0, &leaf.eax, &leaf.ebx, &leaf.ecx, &leaf.edx) == 0) {
    return false;
  }
  const unsigned in_ebx = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
  const unsigned in_ecx = bit_AVX512VBMI | bit_AVX512VBMI2;
  return (leaf.ebx & in_ebx) == in_ebx && (leaf.ecx & in_ecx) == in_ecx;
}

std::span<const kernel_entry> detect() {
  if (!(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && has_lzcnt())) {
    return without_avx2;
  }
  if (has_avx512_lanes_instructions() && system_saves_avx512_state()) {
    return with_avx512;
  }
  return with_avx2;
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
