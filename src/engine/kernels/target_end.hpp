// Closes the target region that a target_*_begin.hpp opened.
#if !defined(WENDLE_TARGET_REGION)
#error "no target region is open"
#endif

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

#undef WENDLE_TARGET_REGION
#undef WENDLE_TARGET_REGION_AVX2
#undef WENDLE_TARGET_REGION_AVX512
