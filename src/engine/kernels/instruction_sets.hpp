// Which kernels a build has, by what its target can compile.
#pragma once

// Every x86-64 has SSE2; WebAssembly built with SIMD128 has it too, by
// the compiler's translation of its intrinsics.
#if defined(__x86_64__) || (defined(__wasm_simd128__) && defined(__SSE2__))
#define WENDLE_SSE2_KERNEL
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
