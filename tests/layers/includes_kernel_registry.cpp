// Uses the kernels' registry. Built in the kernels' layer it compiles; built
// in the pass layer, below the kernels, it must not find the header.
#include "kernel_registry.hpp"

std::size_t kernel_count() { return wendle::detail::built_kernels().size(); }
