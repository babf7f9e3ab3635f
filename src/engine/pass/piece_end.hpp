// Where a piece that runs to its longest ends: the one place the cut rule
// lives. Every kernel's pass and the streaming translator ask it, and
// nothing else decides a cut at the limit; the passes (utf8_cut.hpp)
// ask only when the byte before the limit is not ASCII, for an ASCII
// byte there is always a cut at the limit.
//
// A piece ends after a line feed, at the end of the input, or when it
// reaches max_piece_length bytes. Counting bytes, that limit can fall
// inside a UTF-8 character and leave two invalid halves; so when it falls
// inside a well-formed UTF-8 sequence, the piece ends just before the
// sequence and the next piece begins with it. Well formed means: a lead
// byte C2-DF, E0-EF or F0-F4 (a sequence of 2, 3 or 4 bytes) within the 3
// bytes before the limit, followed in the input by all of its continuation
// bytes (80-BF), at least one of them at or after the limit. Every other
// cut stays at the limit: ASCII, single-byte encodings, stray continuation
// bytes, a lead byte without its continuations, and a sequence that the
// end of the input cuts short. A piece cut at its longest is therefore
// 195 to 198 bytes long.
//
// The check looks at no more than 3 bytes on either side of the limit, and
// runs once per cut, not once per byte.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "piece_end.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <cstddef>
#include <optional>
#include <string_view>

#include "wendle/wendle.hpp"

namespace wendle::detail {

// How many bytes the UTF-8 sequence that `byte` leads has; 0 when `byte`
// leads none.
constexpr std::size_t utf8_sequence_length(unsigned char byte) {
  if (byte >= 0xc2 && byte <= 0xdf) {
    return 2;
  }
  if (byte >= 0xe0 && byte <= 0xef) {
    return 3;
  }
  if (byte >= 0xf0 && byte <= 0xf4) {
    return 4;
  }
  return 0;
}

constexpr bool is_utf8_continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xbf; }

// The length of a piece that reaches max_piece_length bytes with no line
// feed among them. `piece` holds the input from the piece's start as far as
// it has been read, at least max_piece_length bytes; `input_ends` says
// whether the input ends there too. When it may go on and the bytes read so
// far cannot tell where the piece ends, the answer is nullopt.
constexpr std::optional<std::size_t> piece_end(std::string_view piece, bool input_ends) {
  constexpr std::size_t limit = max_piece_length;
  // Only the first byte before the limit that is not a continuation can
  // lead a sequence that the limit splits.
  std::size_t lead = limit - 1;
  while (lead > limit - 3 && is_utf8_continuation(static_cast<unsigned char>(piece[lead]))) {
    --lead;
  }
  const std::size_t sequence_end = lead + utf8_sequence_length(static_cast<unsigned char>(piece[lead]));
  if (sequence_end <= limit) {
    return limit;  // no lead byte, or its sequence ends before the limit
  }
  for (std::size_t at = lead + 1; at < sequence_end; ++at) {
    if (at == piece.size()) {
      return input_ends ? std::optional<std::size_t>(limit) : std::nullopt;
    }
    if (!is_utf8_continuation(static_cast<unsigned char>(piece[at]))) {
      return limit;
    }
  }
  return lead;
}

}  // namespace wendle::detail
