// Opens the SIMD128 target region, in the WebAssembly module built with
// -msimd128: the module's own target has it, and a runtime without it
// cannot load the module at all, so the region changes no compiler
// option. It is opened so that the 128-bit lanes and the pass around
// them (generic/), which ask for a region, are included the same way
// as on x86-64. No include guard: a region is opened once per use.
#if defined(WENDLE_TARGET_REGION)
#error "a target region is open already: regions do not nest"
#endif
#define WENDLE_TARGET_REGION simd128
#define WENDLE_TARGET_REGION_SIMD128
