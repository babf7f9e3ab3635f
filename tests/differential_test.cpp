// The engine against the plain implementation on random text drawn from
// the characters the patterns are made of, with arbitrary bytes mixed in.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "plain_wendle.hpp"
#include "wendle/wendle.hpp"

namespace {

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

  std::string text(std::size_t length, bool line_feeds) {
    std::string out(length, '\0');
    for (char& c : out) {
      c = character(line_feeds);
    }
    return out;
  }

  unsigned next(std::size_t bound) {
    return static_cast<unsigned>(std::uniform_int_distribution<std::size_t>(0, bound - 1)(engine_));
  }

 private:
  std::mt19937_64 engine_;
};

TEST(differential, rewrite_line_on_random_pieces) {
  random_text random(20261221);
  for (int i = 0; i < 200000; ++i) {
    const std::string piece = random.text(random.next(wendle::max_piece_length + 1), false);
    std::string expected = piece;
    plain::rewrite_line(expected);

    std::string actual = piece;
    actual.resize(wendle::rewrite_line(actual.data(), actual.size()));
    ASSERT_EQ(actual, expected) << "piece: " << testing::PrintToString(piece);
  }
}

TEST(differential, translate_on_random_texts) {
  random_text random(4242);
  for (int i = 0; i < 2000; ++i) {
    const std::string input = random.text(random.next(3000), random.next(4) != 0);
    ASSERT_EQ(wendle::translate(input), plain::translate(input))
        << "input: " << testing::PrintToString(input);
  }
}

}  // namespace
