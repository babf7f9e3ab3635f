// Opens the NEON target region. Every aarch64 processor has NEON, and the
// build's own target does: the region changes no compiler option. It is
// opened all the same, so that the 128-bit lanes and the pass around
// them (generic/), which ask for a region, are included the same way
// as on x86-64. No include guard: a region is opened once per use.
#if defined(WENDLE_TARGET_REGION)
#error "a target region is open already: regions do not nest"
#endif
#define WENDLE_TARGET_REGION neon
#define WENDLE_TARGET_REGION_NEON
