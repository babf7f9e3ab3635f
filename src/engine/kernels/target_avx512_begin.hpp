// Opens the AVX-512 target region: every function declared from here to
// target_end.hpp is compiled for AVX-512 with the byte instructions (BW
// for byte compares into masks and byte-masked shuffles, VBMI2 for the
// byte compress, VL and VBMI with them) and for what the AVX2 region has.
// As there, whatever the region's code includes from outside it is
// included before the region opens. No include guard: a region is opened
// once per use.
#if defined(WENDLE_TARGET_REGION)
#error "a target region is open already: regions do not nest"
#endif
#define WENDLE_TARGET_REGION avx512
#define WENDLE_TARGET_REGION_AVX512
#define WENDLE_TARGET_REGION_PUSHED

#if defined(__clang__)
#pragma clang attribute push(                                                                                    \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,popcnt,lzcnt,bmi,bmi2"))), \
    apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,popcnt,lzcnt,bmi,bmi2")
#endif
