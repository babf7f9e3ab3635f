// Each kernel's functions, one file of them per instruction set.
#pragma once

#include <cstddef>

#include "instruction_sets.hpp"

namespace wendle::detail {

std::size_t rewrite_line_scalar(char* text, std::size_t length);
std::size_t rewrite_pieces_scalar(char* text, std::size_t length);
std::size_t rewrite_block_scalar(const char* from, std::size_t length, char* to);
#if defined(WENDLE_SSE2_KERNEL)
std::size_t rewrite_line_sse2(char* text, std::size_t length);
std::size_t rewrite_pieces_sse2(char* text, std::size_t length);
std::size_t rewrite_block_sse2(const char* from, std::size_t length, char* to);
#endif
#if defined(WENDLE_SSSE3_KERNEL)
std::size_t rewrite_line_ssse3(char* text, std::size_t length);
std::size_t rewrite_pieces_ssse3(char* text, std::size_t length);
// The lanes, where the squeeze table can be had; the candidate pass where not.
std::size_t rewrite_block_ssse3(const char* from, std::size_t length, char* to);
std::size_t rewrite_block_candidates_ssse3(const char* from, std::size_t length, char* to);
#endif
#if defined(WENDLE_NEON_KERNEL)
std::size_t rewrite_line_neon(char* text, std::size_t length);
std::size_t rewrite_pieces_neon(char* text, std::size_t length);
std::size_t rewrite_block_neon(const char* from, std::size_t length, char* to);
std::size_t rewrite_block_candidates_neon(const char* from, std::size_t length, char* to);
#endif
#if defined(WENDLE_SIMD128_KERNEL)
std::size_t rewrite_line_simd128(char* text, std::size_t length);
std::size_t rewrite_pieces_simd128(char* text, std::size_t length);
std::size_t rewrite_block_simd128(const char* from, std::size_t length, char* to);
std::size_t rewrite_block_candidates_simd128(const char* from, std::size_t length, char* to);
#endif
#if defined(WENDLE_AVX2_KERNEL)
std::size_t rewrite_line_avx2(char* text, std::size_t length);
std::size_t rewrite_pieces_avx2(char* text, std::size_t length);
// The lanes, where the squeeze table can be had; the candidate pass where not.
std::size_t rewrite_block_avx2(const char* from, std::size_t length, char* to);
std::size_t rewrite_block_candidates_avx2(const char* from, std::size_t length, char* to);
#endif
#if defined(WENDLE_AVX512_KERNEL)
// A line and pieces take the AVX2 functions: every processor with these
// has AVX2.
std::size_t rewrite_block_avx512(const char* from, std::size_t length, char* to);
#endif

}  // namespace wendle::detail
