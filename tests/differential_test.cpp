// Every kernel against the plain implementation, on random text drawn from
// the characters the patterns are made of, with arbitrary bytes and whole
// UTF-8 characters mixed in.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "block_buffers.hpp"
#include "kernel_params.hpp"
#include "kernel_registry.hpp"
#include "plain_wendle.hpp"
#include "wendle/wendle.hpp"

namespace {

using wendle::detail::kernel_entry;

constexpr std::string_view pattern_characters = " TheisngtouOUmyMYladH";

class random_text {
 public:
  explicit random_text(std::uint64_t seed) : engine_(seed) {}

  char character(bool line_feeds) {
    const unsigned roll = next(100);
    if (line_feeds && roll < 3) {
      return '\n';
    }
    if (roll < 90) {
      return pattern_characters[next(pattern_characters.size())];
    }
    return static_cast<char>(next(256));
  }

  // A lead byte of a sequence of two to four bytes and its continuations.
  std::string utf8_character() {
    struct lead_range {
      unsigned first;
      unsigned count;
    };
    constexpr std::array<lead_range, 3> leads = {{{0xc2, 30}, {0xe0, 16}, {0xf0, 5}}};
    const unsigned continuations = 1 + next(leads.size());
    const lead_range lead = leads[continuations - 1];
    std::string out(1, static_cast<char>(lead.first + next(lead.count)));
    for (unsigned i = 0; i < continuations; ++i) {
      out += static_cast<char>(0x80 + next(64));
    }
    return out;
  }

  // The last character may be cut short, as input can be.
  std::string text(std::size_t length, bool line_feeds) {
    std::string out;
    while (out.size() < length) {
      if (next(100) < 4) {
        out += utf8_character();
      } else {
        out += character(line_feeds);
      }
    }
    out.resize(length);
    return out;
  }

  unsigned next(std::size_t bound) {
    return static_cast<unsigned>(std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine_));
  }

 private:
  std::mt19937_64 engine_;
};

class differential : public per_kernel<kernel_entry> {};

TEST_P(differential, rewrite_line) {
  random_text random(20261221);
  for (int i = 0; i < 200000; ++i) {
    // Now and then a line feed, which inside one piece is just a character.
    const std::string piece = random.text(random.next(wendle::max_piece_length + 1), i % 8 == 0);
    std::string expected = piece;
    plain::rewrite_line(expected, plain::place::after_start);

    std::string actual = piece;
    actual.resize(GetParam().line(actual.data(), actual.size()));
    ASSERT_EQ(actual, expected) << "piece: " << testing::PrintToString(piece);
  }
}

TEST_P(differential, rewrite_pieces) {
  random_text random(77);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random.text(random.next(1000), true);
    std::string actual = text;
    actual.resize(GetParam().pieces(actual.data(), actual.size()));
    ASSERT_EQ(actual, plain::rewrite_pieces(text, plain::place::after_start)) << "text: " << testing::PrintToString(text);
  }
}

INSTANTIATE_TEST_SUITE_P(kernels, differential, testing::ValuesIn(wendle::detail::built_kernels()), kernel_test_name);

class differential_block : public per_kernel<block_engine> {};

// Input as read, cut into pieces by the kernel itself: stretches without
// line feeds of every length around the longest piece, with the rules'
// bytes and UTF-8 characters at and around each cut; the last line now
// and then without its line feed.
TEST_P(differential_block, random) {
  random_text random(1981);
  for (int i = 0; i < 20000; ++i) {
    std::string input;
    const unsigned lines = 1 + random.next(6);
    for (unsigned line = 0; line < lines; ++line) {
      input += random.text(random.next(4 * wendle::max_piece_length), false);
      if (line + 1 < lines || random.next(4) != 0) {
        input += '\n';
      }
    }
    ASSERT_EQ(block_buffers(input).rewritten(GetParam().block), plain::translate(input, plain::place::after_start))
        << "input: " << testing::PrintToString(input);
  }
}

// Input in which every position starts or continues a match: each
// pattern, and pairs that overlap, repeated to lengths on both sides of
// the kernels' 16-, 32- and 64-byte strides and of one, two and three
// longest pieces, so that the cuts fall at every offset of the unit; with
// no line feed, with one ending each stretch, and with a UTF-8 character
// in the unit for the cuts to keep whole.
TEST_P(differential_block, dense) {
  constexpr std::array<std::string_view, 22> units = {
      "th", " the ", " this ", "thist ", "The ", "This ", "Th", "ing ", "st ", "ou", "OU",
      " my ", " MY ", "lady", " h", " H", "\nH", "Thing ", " thing ", "th\xc3\xa9", "\xc3\xa9 the ", "\xe2\x80\x94th"};
  constexpr std::size_t widest_stride = 64;
  for (const std::string_view unit : units) {
    for (std::size_t length = 1; length <= 3 * wendle::max_piece_length + 2 * widest_stride; ++length) {
      std::string repeated;
      while (repeated.size() < length) {
        repeated += unit;
      }
      repeated.resize(length);
      std::string two_lines = repeated;
      two_lines.append(1, '\n').append(repeated).append(1, '\n');
      for (const std::string& input : {repeated, two_lines}) {
        ASSERT_EQ(block_buffers(input).rewritten(GetParam().block), plain::translate(input, plain::place::after_start))
            << "input: " << testing::PrintToString(input);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(kernels, differential_block, testing::ValuesIn(block_engines()), block_engine_test_name);

TEST(differential_translate, on_random_texts) {
  random_text random(4242);
  for (int i = 0; i < 2000; ++i) {
    const std::string input = random.text(random.next(3000), random.next(4) != 0);
    ASSERT_EQ(wendle::translate(input), plain::translate(input))
        << "input: " << testing::PrintToString(input);
  }
}

}  // namespace
