// Opens the SSSE3 target region: every function declared from here to
// target_end.hpp is compiled for SSSE3, whose byte shuffle (pshufb) the
// 128-bit lanes look classes and changes up with, on x86-64 processors
// that lack AVX2. As in the other regions, whatever the region's code
// includes from outside it is included before the region opens. No
// include guard: a region is opened once per use.
#if defined(WENDLE_TARGET_REGION)
#error "a target region is open already: regions do not nest"
#endif
#define WENDLE_TARGET_REGION ssse3
#define WENDLE_TARGET_REGION_SSSE3
#define WENDLE_TARGET_REGION_PUSHED

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif
