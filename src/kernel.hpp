// The kernels behind rewrite_line and rewrite_pieces: one pass each, the
// same result, different ways of finding where to look.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace wendle::detail {

enum class kernel { scalar, sse2, avx2 };

using kernel_function = std::size_t (*)(char* text, std::size_t length);

struct kernel_entry {
  kernel id;
  std::string_view name;
  kernel_function line;    // the text is one piece
  kernel_function pieces;  // line feeds separate pieces
};

// The kernels this processor can run, the portable one first.
std::span<const kernel_entry> available_kernels();

// The kernel rewrite_line and rewrite_pieces use: the fastest this
// processor can run, unless the build fixed one.
const kernel_entry& chosen_kernel();

std::size_t rewrite_line_scalar(char* text, std::size_t length);
std::size_t rewrite_pieces_scalar(char* text, std::size_t length);
#if defined(__x86_64__)
std::size_t rewrite_line_sse2(char* text, std::size_t length);
std::size_t rewrite_pieces_sse2(char* text, std::size_t length);
std::size_t rewrite_line_avx2(char* text, std::size_t length);
std::size_t rewrite_pieces_avx2(char* text, std::size_t length);
#endif

}  // namespace wendle::detail
