// A deliberately plain second wendle, written straight from the rule
// table and the reading loop: find the leftmost match, edit, search again
// from the start; read one character at a time. It is slow on purpose and
// shares no code with the engine, so that the engine can be held to it.
#pragma once

#include <string>
#include <string_view>

namespace plain {

// Where the text given stands in the input: at its start, where a
// byte-order mark it begins with moves the leading H past it; or after
// it, as each part of a text that the engine's kernels take does.
enum class place { start, after_start };

// Rewrites one piece (without its line feed).
void rewrite_line(std::string& piece, place where = place::start);

// Rewrites each piece of a text whose pieces are separated by line feeds.
std::string rewrite_pieces(std::string_view text, place where = place::start);

// The whole filter: what the program writes for `input`.
std::string translate(std::string_view input, place where = place::start);

}  // namespace plain
