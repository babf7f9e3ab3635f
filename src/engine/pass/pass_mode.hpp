// What a pass takes its text to be.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "pass_mode.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <cstddef>

namespace wendle::detail {

enum class pass_mode {
  line,    // one piece, whatever it holds; rewritten in place
  pieces,  // pieces separated by line feeds; rewritten in place
  block,   // input as read: pieces end after a line feed or where
           // piece_end cuts them, and each cut gets a line feed of its own;
           // rewritten into a second buffer, for the cuts add bytes
};

// Rewriting input as read, every piece is written with its line feed: the
// last piece gets one when the input does not end with it.
constexpr bool lacks_final_line_feed(const char* from, std::size_t length) {
  return length > 0 && from[length - 1] != '\n';
}

}  // namespace wendle::detail
