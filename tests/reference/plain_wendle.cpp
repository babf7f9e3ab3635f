#include "plain_wendle.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace plain {
namespace {

struct rule {
  std::string_view pattern;
  int first_offset;  // -1: no overwrite
  char first_value;
  int second_offset;  // -1: no second overwrite
  char second_value;
  int deletion;  // -1: nothing deleted
};

constexpr std::array<rule, 16> rules = {{
    {"The ", 0, 'V', -1, 0, 1},
    {"This ", 0, 'V', -1, 0, 1},
    {"Th", 0, 'F', -1, 0, 1},
    {"ing ", -1, 0, -1, 0, 2},
    {"st ", -1, 0, -1, 0, 1},
    {" the ", 1, 'v', -1, 0, 2},
    {" this ", 1, 'v', -1, 0, 2},
    {" th", 1, 'f', -1, 0, 2},
    {"th", 0, 'v', -1, 0, 1},
    {"ou", 0, 'a', 1, 'h', -1},
    {"OU", 0, 'A', 1, 'H', -1},
    {" my ", 2, 'e', -1, 0, -1},
    {" MY ", 2, 'E', -1, 0, -1},
    {"lady", 1, 'i', -1, 0, -1},
    {" h", 1, '\'', -1, 0, -1},
    {" H", 1, '\'', -1, 0, -1},
}};

constexpr std::size_t longest_piece = 198;

// How many bytes make up the UTF-8 character whose first byte is `c`, or 0
// when `c` cannot begin one.
std::size_t character_length(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (0xc2 <= byte && byte <= 0xdf) {
    return 2;
  }
  if (0xe0 <= byte && byte <= 0xef) {
    return 3;
  }
  if (0xf0 <= byte && byte <= 0xf4) {
    return 4;
  }
  return 0;
}

bool follows_first_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return 0x80 <= byte && byte <= 0xbf;
}

// A piece of the longest length that ends at `end` in the input: how many
// of its last bytes belong to a whole UTF-8 character that goes on past
// `end`, and so move to the next piece.
std::size_t bytes_to_move(std::string_view input, std::size_t end) {
  for (std::size_t first = end - 3; first < end; ++first) {
    const std::size_t length = character_length(input[first]);
    if (length == 0 || first + length <= end || first + length > input.size()) {
      continue;
    }
    bool whole = true;
    for (std::size_t i = first + 1; i < first + length; ++i) {
      whole = whole && follows_first_byte(input[i]);
    }
    if (whole) {
      return end - first;
    }
  }
  return 0;
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Rewrites one piece. At the start of the input, a byte-order mark is
// passed over and the leading-H rule looks at the character after it.
void rewrite_piece(std::string& piece, bool at_start) {
  const std::size_t leading = at_start && piece.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
  if (piece.size() > leading && piece[leading] == 'H') {
    piece[leading] = '\'';
  }
  for (const rule& r : rules) {
    for (;;) {
      const std::size_t at = piece.find(r.pattern);
      if (at == std::string::npos) {
        break;
      }
      if (r.first_offset >= 0) {
        piece[at + static_cast<std::size_t>(r.first_offset)] = r.first_value;
      }
      if (r.second_offset >= 0) {
        piece[at + static_cast<std::size_t>(r.second_offset)] = r.second_value;
      }
      if (r.deletion >= 0) {
        piece.erase(at + static_cast<std::size_t>(r.deletion), 1);
      }
    }
  }
}

}  // namespace

void rewrite_line(std::string& piece, place where) { rewrite_piece(piece, where == place::start); }

std::string rewrite_pieces(std::string_view text, place where) {
  std::string out;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string piece(text.substr(start, end - start));
    rewrite_piece(piece, where == place::start && start == 0);
    out += piece;
    if (end < text.size()) {
      out += '\n';
    }
    start = end + 1;
  }
  return out;
}

std::string translate(std::string_view input, place where) {
  std::string out;
  std::size_t next = 0;
  while (next < input.size()) {
    const std::size_t start = next;
    std::string piece;
    while (next < input.size() && piece.size() < longest_piece) {
      piece += input[next++];
      if (piece.back() == '\n') {
        break;
      }
    }
    if (piece.back() == '\n') {
      piece.pop_back();
    } else if (piece.size() == longest_piece && next < input.size()) {
      // A cut never splits a UTF-8 character: one that the limit would
      // split starts the next piece instead.
      const std::size_t moved = bytes_to_move(input, next);
      piece.resize(piece.size() - moved);
      next -= moved;
    }
    rewrite_piece(piece, where == place::start && start == 0);
    out += piece;
    out += '\n';
  }
  return out;
}

}  // namespace plain
