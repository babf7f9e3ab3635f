// Which kernels the dispatch offers, against what the compiler's own
// runtime says the processor and its operating system can run: a kernel
// offered where it cannot run faults, and one left out is never tested.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "kernel_registry.hpp"

namespace {

bool offered(std::string_view name) {
  const auto kernels = wendle::detail::available_kernels();
  return std::any_of(kernels.begin(), kernels.end(),
                     [name](const wendle::detail::kernel_entry& kernel) { return kernel.name == name; });
}

#if defined(__x86_64__)
// The 128-bit lanes with SSSE3 are what a processor without AVX2 runs.
TEST(kernel_choice, ssse3_where_it_runs_chosen_without_avx2) {
  const bool runs = __builtin_cpu_supports("ssse3");
  EXPECT_EQ(offered("ssse3"), runs);
  if (!runs || offered("avx2")) {
    GTEST_SKIP() << "this processor " << (runs ? "has AVX2: the AVX2 lanes are chosen" : "lacks SSSE3");
  }
  EXPECT_EQ(wendle::detail::chosen_kernel().name, "ssse3");
}

TEST(kernel_choice, avx512_offered_and_chosen_where_it_runs) {
  const bool runs = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                    __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                    __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
  EXPECT_EQ(offered("avx512"), runs);
  if (!runs) {
    GTEST_SKIP() << "this processor, or its operating system, lacks AVX-512 with VBMI2: "
                    "the AVX-512 lanes are neither tested nor chosen here";
  }
  EXPECT_EQ(wendle::detail::chosen_kernel().name, "avx512");
}
#endif

#if defined(__aarch64__)
// Every aarch64 processor has NEON, and runs its lanes.
TEST(kernel_choice, neon_offered_and_chosen_on_every_aarch64) {
  EXPECT_TRUE(offered("neon"));
  EXPECT_EQ(wendle::detail::chosen_kernel().name, "neon");
}
#endif

}  // namespace
