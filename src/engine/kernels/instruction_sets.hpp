// Which kernels a build has, by what its target can compile.
#pragma once

// Every x86-64 has SSE2. SSSE3, AVX2 and AVX-512 with VBMI2 are compiled on
// every x86-64 build, each in a target region of its own, and run where
// the processor has them (and, for AVX-512, where the operating system
// saves its registers).
#if defined(__x86_64__)
#define WENDLE_X86_64_KERNELS
#endif

// Every aarch64 processor has NEON.
#if defined(__aarch64__)
#define WENDLE_NEON_KERNEL
#endif

// WebAssembly built with SIMD128: a runtime without it cannot load the
// module at all.
#if defined(__wasm_simd128__)
#define WENDLE_SIMD128_KERNEL
#endif
