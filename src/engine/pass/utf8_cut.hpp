// Where a pass cuts a piece that reaches its longest: at the limit, unless
// the byte before it is not ASCII and piece_end moves the cut back to keep
// a UTF-8 character whole.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "utf8_cut.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <cstddef>
#include <string_view>

#include "inlining.hpp"
#include "piece_end.hpp"

namespace wendle::detail {

// Where a piece of `text` that reaches its longest at `limit` ends, the
// whole text read. Out of line, for it would crowd the passes' loops; and
// called only where the byte before the limit is not ASCII, since an ASCII
// byte there ends no character that goes on past the limit.
WENDLE_NEVER_INLINE std::size_t cut_in_utf8(const char* text, std::size_t limit, std::size_t length) {
  const std::size_t start = limit - max_piece_length;
  return start + *piece_end(std::string_view(text + start, length - start), true);
}

WENDLE_ALWAYS_INLINE std::size_t cut_position(const char* text, std::size_t limit, std::size_t length) {
  return static_cast<unsigned char>(text[limit - 1]) < 0x80 ? limit : cut_in_utf8(text, limit, length);
}

}  // namespace wendle::detail
