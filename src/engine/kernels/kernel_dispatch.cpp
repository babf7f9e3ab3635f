// Choosing a kernel once, by what the processor can do.
#include <algorithm>
#include <array>
#include <atomic>
#include <span>
#include <string_view>

#include "instruction_sets.hpp"
#include "kernel_functions.hpp"
#include "kernel_registry.hpp"

#if defined(WENDLE_X86_64_KERNELS)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace wendle::detail {
namespace {

constexpr bool always() { return true; }

#if defined(WENDLE_X86_64_KERNELS)
bool has_ssse3() { return __builtin_cpu_supports("ssse3"); }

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

bool has_avx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && has_lzcnt(); }

// The state the operating system saves on a switch, as XCR0 shows it: the
// SSE and AVX registers, the opmask registers and all of the ZMM registers.
// Without those bits the instructions fault, whatever the processor has.
constexpr unsigned long long avx512_state = 1U << 1U | 1U << 2U | 1U << 5U | 1U << 6U | 1U << 7U;

__attribute__((target("xsave"))) bool system_saves_avx512_state() {
  cpuid_registers leaf;
  const bool has_xgetbv =
      __get_cpuid(1, &leaf.eax, &leaf.ebx, &leaf.ecx, &leaf.edx) != 0 && (leaf.ecx & bit_OSXSAVE) != 0;
  return has_xgetbv && (_xgetbv(0) & avx512_state) == avx512_state;
}

// AVX512F and BW for the byte logic on 64 positions, the byte tests into
// masks and the byte-masked shuffles; VBMI2 for the byte compress. VL and
// VBMI come with VBMI2 on every processor known to have it, and the kernel
// is built with all five, so the compiler may use any of them: a processor
// that lacked one would be one on which no test of the kernel has run.
bool has_avx512() {
  cpuid_registers leaf;
  if (__get_cpuid_count(7, 0, &leaf.eax, &leaf.ebx, &leaf.ecx, &leaf.edx) == 0) {
    return false;
  }
  const unsigned in_ebx = bit_AVX512F | bit_AVX512BW | bit_AVX512VL;
  const unsigned in_ecx = bit_AVX512VBMI | bit_AVX512VBMI2;
  return (leaf.ebx & in_ebx) == in_ebx && (leaf.ecx & in_ecx) == in_ecx && system_saves_avx512_state();
}
#endif

// How a kernel rewrites input as read: by the candidate pass, or by the
// lanes, which fall back on the candidate pass where their squeeze table
// cannot be had.
enum class block_pass { candidates, lanes };

template <typename kernel>
constexpr kernel_entry entry_of(std::string_view name, block_pass block, bool (*runs_here)(), std::string_view needs) {
  return {name,
          kernel::rewrite_line,
          kernel::rewrite_pieces,
          kernel::rewrite_block,
          block == block_pass::lanes ? kernel::rewrite_block_candidates : nullptr,
          runs_here,
          needs};
}

// One kernel per instruction set, each needing what the one before it
// needs and more: the processors that run a kernel run every one before
// it. (Every aarch64 processor has NEON; a WebAssembly runtime without
// SIMD128 cannot load a module built with it at all, so such a module can
// take SIMD128 for granted.)
constexpr std::array built = {
    entry_of<kernel_passes<scalar::region>>("scalar", block_pass::candidates, always, "nothing"),
#if defined(WENDLE_X86_64_KERNELS)
    entry_of<kernel_passes<sse2::region>>("sse2", block_pass::candidates, always, "SSE2"),
    // The 128-bit lanes, on a processor without AVX2.
    entry_of<kernel_passes<ssse3::region>>("ssse3", block_pass::lanes, has_ssse3, "SSSE3"),
    entry_of<kernel_passes<avx2::region>>("avx2", block_pass::lanes, has_avx2, "AVX2, POPCNT and LZCNT"),
    // The lanes on 64 positions a stride, with no table to squeeze with.
    kernel_entry{"avx512", kernel_passes<avx2::region>::rewrite_line, kernel_passes<avx2::region>::rewrite_pieces,
                 avx512::rewrite_block, nullptr, has_avx512,
                 "AVX-512 F, BW, VL, VBMI and VBMI2, with the operating system saving their registers"},
#elif defined(WENDLE_NEON_KERNEL)
    entry_of<kernel_passes<neon::region>>("neon", block_pass::lanes, always, "NEON"),
#elif defined(WENDLE_SIMD128_KERNEL)
    entry_of<kernel_passes<simd128::region>>("simd128", block_pass::lanes, always, "SIMD128"),
#endif
};

#if defined(WENDLE_KERNEL)
// A build that fixes a kernel by a name no kernel has must not quietly
// run another one instead.
static_assert(std::ranges::any_of(built, [](const kernel_entry& entry) { return entry.name == WENDLE_KERNEL; }),
              "WENDLE_KERNEL names no kernel of this build: scalar; on x86-64 sse2, ssse3, avx2 or avx512; on aarch64 "
              "neon; in WebAssembly with SIMD128 simd128");
#endif

std::span<const kernel_entry> detect() {
  std::size_t runs = 0;
  while (runs < built.size() && built[runs].runs_here()) {
    ++runs;
  }
  return std::span(built).first(runs);
}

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

std::span<const kernel_entry> built_kernels() { return built; }

std::span<const kernel_entry> available_kernels() {
  static const std::span<const kernel_entry> kernels = detect();
  return kernels;
}

namespace {

// Relaxed: a kernel entry is constant, and every kernel gives the same
// output, so a thread that sees the change late still writes the same.
std::atomic<const kernel_entry*>& current_kernel() {
  static std::atomic<const kernel_entry*> kernel{&choose()};
  return kernel;
}

}  // namespace

const kernel_entry& chosen_kernel() { return *current_kernel().load(std::memory_order_relaxed); }

void use_kernel(const kernel_entry& kernel) { current_kernel().store(&kernel, std::memory_order_relaxed); }

}  // namespace wendle::detail
