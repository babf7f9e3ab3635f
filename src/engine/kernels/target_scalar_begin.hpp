// Opens the portable kernel's target region: the build's own target, so
// the region changes no compiler option. It is opened all the same, so
// that the kernel's passes (generic/kernel_body.hpp), which ask for a
// region, are compiled as every other kernel's are. No include guard: a
// region is opened once per use.
#if defined(WENDLE_TARGET_REGION)
#error "a target region is open already: regions do not nest"
#endif
#define WENDLE_TARGET_REGION scalar
#define WENDLE_TARGET_REGION_SCALAR
