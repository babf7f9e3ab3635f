// The kernels of this build, and the one the engine runs.
#pragma once

#include <span>

#include "kernel_entry.hpp"

namespace wendle::detail {

// Every kernel this build has, the portable one first and the fastest
// last, whether or not this processor can run it.
std::span<const kernel_entry> built_kernels();

// The kernels this processor can run, in the same order.
std::span<const kernel_entry> available_kernels();

// The kernel rewrite_line, rewrite_pieces and the translator use: the
// fastest this processor can run, unless the build fixed one or a test
// chose another.
const kernel_entry& chosen_kernel();

// For tests only: from now on the engine runs `kernel`, one of
// available_kernels(), in every thread, so that the library's own entry
// points and the translator are tested on each kernel in one build.
void use_kernel(const kernel_entry& kernel);

}  // namespace wendle::detail
