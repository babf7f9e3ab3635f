// Opens the AVX2 target region: every function declared from here to
// target_end.hpp is compiled for AVX2, POPCNT and LZCNT (which finds the
// last line feed of a stride in one instruction; BSR, what countl_zero
// falls back on, is several on some processors). Whatever the region's
// code includes from outside it is included before the region opens
// (kernel_prelude.hpp), so that no function of the library or of another
// layer is compiled for an instruction set by accident. No include guard:
// a region is opened once per use.
#if defined(WENDLE_TARGET_REGION)
#error "a target region is open already: regions do not nest"
#endif
#define WENDLE_TARGET_REGION avx2
#define WENDLE_TARGET_REGION_AVX2
#define WENDLE_TARGET_REGION_PUSHED

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt,lzcnt"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2,popcnt,lzcnt")
#endif
