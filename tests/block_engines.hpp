// Every way the build has of rewriting input as read, for the tests and
// the benchmarks to hold each to the same result: each kernel's block
// pass, and the one it falls back on, if any.
#pragma once

#include <string>
#include <vector>

#include "kernel_entry.hpp"
#include "kernel_registry.hpp"

// A way the build has of rewriting input as read: a kernel's block pass,
// or the one it falls back on.
struct block_engine {
  std::string name;
  const wendle::detail::kernel_entry* kernel;
  wendle::detail::block_function block;
};

inline std::vector<block_engine> block_engines() {
  std::vector<block_engine> engines;
  for (const wendle::detail::kernel_entry& kernel : wendle::detail::built_kernels()) {
    engines.push_back({std::string(kernel.name), &kernel, kernel.block});
    if (kernel.fallback_block != nullptr) {
      engines.push_back({std::string(kernel.name) + "_fallback", &kernel, kernel.fallback_block});
    }
  }
  return engines;
}

