// wendle: respells English text in a broad street accent.
//
// The engine works on pieces: a line of input without its line feed, or a
// part of a longer line, at most 198 bytes. Each piece is rewritten
// by a fixed, ordered table of rules; the rules never make a piece longer
// and never look across the end of a piece.
//
// This header compiles as C++17 and as C++20, and declares the same types
// and functions in both, so that a program of either standard links with
// the one library. The library itself is built as C++20.
//
// Threads: every function here may be called from several threads at
// once. A translator is used by one thread at a time; different
// translators are independent of each other.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <wendle/version.hpp>

#if __has_include(<version>)
#include <version>
#endif
#if defined(__cpp_lib_span) && defined(__cpp_lib_ranges)
#include <ranges>
#include <span>
#endif

namespace wendle {

// The longest piece, in bytes: a longer line is cut into pieces of at most
// this many, and each piece is written as a line of its own. A cut falls
// at this limit, except that it never splits a well-formed UTF-8
// character: where the limit falls inside one, the piece ends just before
// it, 195 to 197 bytes long, and the next piece begins with it.
inline constexpr std::size_t max_piece_length = 198;

namespace detail {

// The contract between the streaming translator and the kernels that
// rewrite its input: stated here, since it sizes the translator's own
// storage below. A kernel reads input as read, `length` bytes of it, and
// may read block_overrun bytes past them; it writes into a second buffer
// of block_output_room(length) bytes, which it may also fill to the end.
inline constexpr std::size_t block_overrun = 64;

// A cut moves back by at most the three bytes a UTF-8 character holds
// beyond its first.
inline constexpr std::size_t shortest_cut_piece = max_piece_length - 3;

// Each cut adds a line feed, and a piece that a cut ends is at least
// shortest_cut_piece bytes long; the rules only ever shorten.
constexpr std::size_t block_output_room(std::size_t length) {
  return length + length / shortest_cut_piece + 1 + block_overrun;
}

}  // namespace detail

// Characters that may be written to: a pointer and a count. It is a
// contiguous range in any standard (data, size, begin, end); in C++20 it
// converts to std::span<char>.
class char_span {
 public:
  constexpr char_span() noexcept = default;
  constexpr char_span(char* data, std::size_t size) noexcept : data_(data), size_(size) {}

  [[nodiscard]] constexpr char* data() const noexcept { return data_; }
  [[nodiscard]] constexpr std::size_t size() const noexcept { return size_; }
  [[nodiscard]] constexpr bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] constexpr char* begin() const noexcept { return data_; }
  [[nodiscard]] constexpr char* end() const noexcept { return data_ + size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Rewrites one piece of `length` characters in place and returns its new
// length, which is never greater. Every byte value, zero included, is an
// ordinary character. The piece is taken as one piece whatever it holds:
// a capital H counts as leading only at its first character, or right
// after a UTF-8 byte-order mark (EF BB BF) that the piece begins with.
[[nodiscard]] std::size_t rewrite_line(char* piece, std::size_t length) noexcept;

// Rewrites in place a text made of pieces separated by line feeds (each
// piece followed by its line feed, the last one's optional), as though
// rewrite_line were called on each piece, except that only the text's
// first piece is its start: a later piece that begins with a byte-order
// mark keeps the H after it. Returns the new length.
[[nodiscard]] std::size_t rewrite_pieces(char* text, std::size_t length) noexcept;

// The whole filter as a stream: input goes in, in parts of any size, and
// the rewritten output comes out through the sink as soon as the pieces
// it belongs to are complete. The output does not depend on how the input
// is cut into parts.
//
// An input that begins with a UTF-8 byte-order mark (EF BB BF) keeps it,
// and its leading-H rule applies to the character after the mark; the
// mark still counts as bytes of the first piece. A mark anywhere else is
// three ordinary bytes.
//
// A translator holds its two buffers itself, about 129 KiB, and never
// allocates; where stacks are small, give it static storage or allocate
// it. It is neither copied nor moved: its sink often refers to where it
// lives.
//
// The sink is called from inside feed, commit and finish. If it throws,
// the exception goes on to their caller and the translator is as it was
// constructed: it holds no input and is ready for a new one; what the
// sink received before it threw is all that was delivered. The sink must
// not call its own translator: every member function below throws
// std::logic_error when called from inside the sink, and changes nothing.
class translator {
 public:
  using sink = std::function<void(std::string_view)>;

  explicit translator(sink output);

  translator(const translator&) = delete;
  translator& operator=(const translator&) = delete;
  translator(translator&&) = delete;
  translator& operator=(translator&&) = delete;
  ~translator() = default;

  // Takes a part of the input. Before it returns, every piece that the input
  // so far has completed has been passed to the sink.
  void feed(std::string_view input);

  // The same without a copy: read input straight into the space
  // input_space() gives, at most its size, then commit() what was read.
  // The space is never empty. A count larger than the space throws
  // std::out_of_range and changes nothing.
  [[nodiscard]] char_span input_space();
  void commit(std::size_t count);

  // The same without a copy on the way out: rewrite_into(space) offers
  // memory for the next feed, commit or finish to rewrite into. The offer
  // holds until that call returns, and calls between (input_space,
  // continue_text, reset) leave it standing. Each rewrite the call makes
  // goes into the space right after the text the ones before it put
  // there, as long as the rest of the space is large enough for what that
  // rewrite holds, so the texts the sink receives lie one after another
  // from space.data(); the first rewrite that does not fit, and every one
  // after it in that call, goes into the translator's own buffer, as
  // always. A rewrite that writes nothing uses none of the space. A space
  // of output_room bytes always holds one rewrite of a full buffer. The
  // rewriting may use all of the space, past the text too.
  static constexpr std::size_t output_room = detail::block_output_room(std::size_t{1} << 16);
  void rewrite_into(char_span space);

  // Ends the input: a last line without a line feed is written with one.
  // The translator is then ready for a new input.
  void finish();

  // Takes the input from here to the next finish() or reset() as the rest
  // of a text whose start went elsewhere, as each part but the first of a
  // text cut in parts is: a byte-order mark it begins with is three
  // ordinary bytes. Call it before the first input that it concerns.
  void continue_text();

  // Drops the input: whatever is held, a last line without a line feed
  // included, is forgotten, and nothing more reaches the sink. The
  // translator is then ready for a new input, as finish leaves it.
  void reset();

 private:
  // Large enough that the rewriting and the writes of a big input go by
  // in few, long stretches; small enough to stay in cache.
  static constexpr std::size_t input_capacity = std::size_t{1} << 16;
  static_assert(output_room == detail::block_output_room(input_capacity));

  void refuse_from_sink() const;
  // `input_ends`: no input follows what the translator holds.
  void write_complete_pieces(bool input_ends);

  sink output_;
  std::array<char, input_capacity + detail::block_overrun> input_{};            // input not yet rewritten
  std::array<char, detail::block_output_room(input_capacity)> rewritten_{};  // what the rewriting of input_ gives
  char_span offered_{};                                                       // where the next rewrite may go
  std::size_t used_ = 0;                                                      // bytes held in input_
  bool in_sink_ = false;                                                      // the sink is running
  bool at_text_start_ = true;                                                 // no output yet since the input began
};

// The whole filter on a text: exactly the bytes the program writes for it.
std::string translate(std::string_view text);

// The most bytes the filter writes for a text of `length` bytes, for a
// caller that sizes its output once: each cut adds a line feed, a piece a
// cut ends is at least max_piece_length - 3 bytes long (a cut never splits
// a UTF-8 character of up to 4 bytes), a last line without a line feed
// gets one, and the rules only ever shorten.
[[nodiscard]] constexpr std::size_t translated_size_limit(std::size_t length) noexcept {
  return detail::block_output_room(length) - detail::block_overrun;
}

// One rule of the fixed table, as data, for a program that shows what the
// rules do. Matching is exact and case-sensitive, on bytes.
struct rule {
  enum class place {
    piece_start,  // the first character of a piece only
    anywhere,     // every place the pattern occurs
  };
  place applies = place::anywhere;
  std::string_view pattern{};      // what the rule matches
  std::string_view replacement{};  // what each match becomes
};

inline constexpr std::size_t rule_count = 17;

// The rules in the order they are applied, each to what the rules before
// it left; a rule's number is its index. Rule 0 is the leading H, the one
// rule of place::piece_start. The strings live as long as the program.
[[nodiscard]] const std::array<rule, rule_count>& rules() noexcept;

// The name of the kernel that rewrites pieces in this program on this
// processor: "scalar" (the portable one), or an instruction set's, such as
// "sse2" or "avx2". The string lives as long as the program.
[[nodiscard]] std::string_view kernel_name() noexcept;

}  // namespace wendle

#if defined(__cpp_lib_span) && defined(__cpp_lib_ranges)
// The characters belong to the translator, not to the char_span, so a
// std::span can be made from a char_span that is about to go away, such as
// the one input_space() returns.
template <>
inline constexpr bool std::ranges::enable_borrowed_range<wendle::char_span> = true;
#endif
