// What a kernel is: one instruction set's way of making the pass, in the
// three forms the engine calls.
#pragma once

#include <cstddef>
#include <string_view>

namespace wendle::detail {

using in_place_function = std::size_t (*)(char* text, std::size_t length);

// Rewrites input as read, which starts where a piece does and is taken to
// end where the input does, into `to`: pieces end after a line feed, where
// piece_end cuts a long line, or at the end, and every piece is written
// with its line feed, a cut one too. The two must not overlap, and are
// sized by the buffer contract (block_overrun, block_output_room).
using block_function = std::size_t (*)(const char* from, std::size_t length, char* to);

struct kernel_entry {
  std::string_view name;
  in_place_function line;    // the text is one piece
  in_place_function pieces;  // line feeds separate pieces
  block_function block;      // input as read
  // The block pass `block` falls back on when what it needs cannot be
  // had (memory for a table), or null when it needs nothing.
  block_function fallback_block;
  bool (*runs_here)();  // whether this processor has the instruction set
  // What a processor needs to run it, for saying why it is not run.
  std::string_view needs;
};

}  // namespace wendle::detail
