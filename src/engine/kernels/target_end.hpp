// Closes the target region that a target_*_begin.hpp opened, and pops the
// compiler options it pushed, if it pushed any.
#if !defined(WENDLE_TARGET_REGION)
#error "no target region is open"
#endif

#if defined(WENDLE_TARGET_REGION_PUSHED)
#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif
#endif

#undef WENDLE_TARGET_REGION
#undef WENDLE_TARGET_REGION_PUSHED
#undef WENDLE_TARGET_REGION_SCALAR
#undef WENDLE_TARGET_REGION_SSE2
#undef WENDLE_TARGET_REGION_SSSE3
#undef WENDLE_TARGET_REGION_AVX2
#undef WENDLE_TARGET_REGION_AVX512
#undef WENDLE_TARGET_REGION_NEON
#undef WENDLE_TARGET_REGION_SIMD128
