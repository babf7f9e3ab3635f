// The kernels behind rewrite_line and rewrite_pieces: one pass each, the
// same result, different ways of finding where to look.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "piece_end.hpp"

// Every x86-64 has SSE2; WebAssembly built with SIMD128 has it too, by
// the compiler's translation of its intrinsics.
#if defined(__x86_64__) || (defined(__wasm_simd128__) && defined(__SSE2__))
#define WENDLE_SSE2_KERNEL
#endif

namespace wendle::detail {

using in_place_function = std::size_t (*)(char* text, std::size_t length);

// Rewrites input as read, which starts where a piece does and is taken to
// end where the input does, into `to`: pieces end after a line feed, where
// piece_end cuts a long line, or at the end, and every piece is written
// with its line feed, a cut one too. The two must not overlap;
// `from` is readable for block_overrun bytes past `length`, and `to` has
// block_output_room(length) bytes.
inline constexpr std::size_t block_overrun = 64;
using block_function = std::size_t (*)(const char* from, std::size_t length, char* to);

// Each cut adds a line feed, and a piece that a cut ends is at least
// shortest_cut_piece bytes long; the rules only ever shorten.
constexpr std::size_t block_output_room(std::size_t length) {
  return length + length / shortest_cut_piece + 1 + block_overrun;
}

struct kernel_entry {
  std::string_view name;
  in_place_function line;    // the text is one piece
  in_place_function pieces;  // line feeds separate pieces
  block_function block;
};

// The kernels this processor can run, the portable one first.
std::span<const kernel_entry> available_kernels();

// The kernel rewrite_line and rewrite_pieces use: the fastest this
// processor can run, unless the build fixed one.
const kernel_entry& chosen_kernel();

std::size_t rewrite_line_scalar(char* text, std::size_t length);
std::size_t rewrite_pieces_scalar(char* text, std::size_t length);
std::size_t rewrite_block_scalar(const char* from, std::size_t length, char* to);
#if defined(WENDLE_SSE2_KERNEL)
std::size_t rewrite_line_sse2(char* text, std::size_t length);
std::size_t rewrite_pieces_sse2(char* text, std::size_t length);
std::size_t rewrite_block_sse2(const char* from, std::size_t length, char* to);
#endif
#if defined(__x86_64__)
std::size_t rewrite_line_avx2(char* text, std::size_t length);
std::size_t rewrite_pieces_avx2(char* text, std::size_t length);
std::size_t rewrite_block_avx2(const char* from, std::size_t length, char* to);
std::size_t rewrite_block_lanes_avx2(const char* from, std::size_t length, char* to);
#endif

}  // namespace wendle::detail
