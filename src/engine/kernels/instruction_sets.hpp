// Which kernels a build has, by what its target can compile.
#pragma once

// Every x86-64 has SSE2.
#if defined(__x86_64__)
#define WENDLE_SSE2_KERNEL
#endif

// SSSE3 is compiled on every x86-64 build, in a target region of its own,
// and run where the processor has it.
#if defined(__x86_64__)
#define WENDLE_SSSE3_KERNEL
#endif

// AVX2 is compiled on every x86-64 build, in a target region of its own,
// and run where the processor has it.
#if defined(__x86_64__)
#define WENDLE_AVX2_KERNEL
#endif

// AVX-512 with VBMI2 likewise, run where the processor has it and the
// operating system saves its registers.
#if defined(__x86_64__)
#define WENDLE_AVX512_KERNEL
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
