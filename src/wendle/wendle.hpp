// wendle: respells English text in a broad street accent.
//
// The engine works on pieces: a line of input without its line feed, or a
// part of a longer line cut after 198 characters. Each piece is rewritten
// by a fixed, ordered table of rules; the rules never make a piece longer
// and never look across the end of a piece.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace wendle {

// The longest piece: a longer line is cut into pieces of this many
// characters, and each piece is written as a line of its own.
inline constexpr std::size_t max_piece_length = 198;

// Rewrites one piece of `length` characters in place and returns its new
// length, which is never greater. Every byte value, zero included, is an
// ordinary character. The piece is taken as one piece whatever it holds:
// a capital H counts as leading only at its first character.
std::size_t rewrite_line(char* piece, std::size_t length);

// Rewrites in place a text made of pieces separated by line feeds (each
// piece followed by its line feed, the last one's optional), as though
// rewrite_line were called on each piece. Returns the new length.
std::size_t rewrite_pieces(char* text, std::size_t length);

// The whole filter as a stream: input goes in, in chunks of any size, and
// the rewritten output comes out through the sink as soon as the pieces
// it belongs to are complete. The output does not depend on how the input
// is cut into chunks.
//
// A translator holds its two buffers itself, about 130 KB, and never
// allocates; where stacks are small, give it static storage or allocate
// it. It is neither copied nor moved: its sink often refers to where it
// lives.
//
// The sink is called from inside feed, commit and finish. If it throws,
// the exception goes on to their caller and the translator is as it was
// constructed: it holds no input and is ready for a new one; what the
// sink received before it threw is all that was delivered. The sink must
// not call its own translator: feed, input_space, commit and finish throw
// std::logic_error when called from inside the sink, and change nothing.
class translator {
 public:
  using sink = std::function<void(std::string_view)>;

  explicit translator(sink output);

  translator(const translator&) = delete;
  translator& operator=(const translator&) = delete;
  translator(translator&&) = delete;
  translator& operator=(translator&&) = delete;
  ~translator() = default;

  // Takes a chunk of input. Before it returns, every piece that the input
  // so far has completed has been passed to the sink.
  void feed(std::string_view input);

  // The same without a copy: read input straight into the space
  // input_space() gives, at most its size, then commit() what was read.
  // The space is never empty. A count larger than the space throws
  // std::out_of_range and changes nothing.
  [[nodiscard]] std::span<char> input_space();
  void commit(std::size_t count);

  // Ends the input: a last line without a line feed is written with one.
  // The translator is then ready for a new input.
  void finish();

 private:
  // Large enough that the rewriting and the writes of a big input go by
  // in few, long runs; small enough to stay in cache.
  static constexpr std::size_t block_capacity = std::size_t{1} << 16;
  // Cutting a piece adds a line feed; the rules only ever shorten.
  static constexpr std::size_t rewritten_capacity = block_capacity + block_capacity / max_piece_length + 1;
  // The rewriting may read and write this far past what it uses.
  static constexpr std::size_t overrun = 64;

  void refuse_from_sink() const;
  void write_complete_pieces();

  sink output_;
  std::array<char, block_capacity + overrun> block_{};          // input not yet rewritten
  std::array<char, rewritten_capacity + overrun> rewritten_{};  // what the rewriting of block_ gives
  std::size_t used_ = 0;                                        // bytes held in block_
  bool in_sink_ = false;                                        // the sink is running
};

// The whole filter on a text: exactly the bytes the program writes for it.
std::string translate(std::string_view text);

}  // namespace wendle
