// Each kernel's functions. Every kernel has the same four passes, written
// once (generic/kernel_body.hpp) and compiled by each kernel's file in its
// target region, as kernel_passes of the region's description: `region`,
// in a namespace named for the region, which that file defines.
#pragma once

#include <cstddef>

namespace wendle::detail {

template <typename region>
struct kernel_passes {
  static std::size_t rewrite_line(char* text, std::size_t length);
  static std::size_t rewrite_pieces(char* text, std::size_t length);
  // The lanes, where the kernel has them and the squeeze table can be had;
  // the candidate pass where not.
  static std::size_t rewrite_block(const char* from, std::size_t length, char* to);
  static std::size_t rewrite_block_candidates(const char* from, std::size_t length, char* to);
};

// The regions' descriptions, each defined by its kernel's file in the
// region's namespace: the same name in each, declared here for all.
// clang-format off
// NOLINTBEGIN(bugprone-forward-declaration-namespace)
namespace scalar { struct region; }
namespace sse2 { struct region; }
namespace ssse3 { struct region; }
namespace neon { struct region; }
namespace simd128 { struct region; }
namespace avx2 { struct region; }
// NOLINTEND(bugprone-forward-declaration-namespace)
// clang-format on

// The AVX-512 lanes have a file of their own (kernel_avx512.cpp); a line
// and pieces take the AVX2 kernel's passes, as every processor with
// AVX-512 has AVX2.
namespace avx512 {
std::size_t rewrite_block(const char* from, std::size_t length, char* to);
}

}  // namespace wendle::detail
