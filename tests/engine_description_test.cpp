// The engine described as data: what the rule table says each rule does is
// what the engine does, and the bound on the output's size holds. (kernel_name() is held to each fixed-kernel build by
// kernel_name.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "wendle/wendle.hpp"

namespace {

// No rule's replacement holds another rule's pattern, so each pattern
// alone, as a piece, becomes exactly its replacement.
TEST(engine_description, each_pattern_gives_its_replacement) {
  for (const wendle::rule& rule : wendle::rules()) {
    std::string piece(rule.pattern);
    piece.resize(wendle::rewrite_line(piece.data(), piece.size()));
    EXPECT_EQ(piece, rule.replacement) << "the rule for \"" << rule.pattern << '"';
  }
}

// Rule 0 is the leading H, and it alone holds only at a piece's start:
// its pattern anywhere else is left as it is.
TEST(engine_description, rule_0_alone_holds_at_piece_starts) {
  const auto& rules = wendle::rules();
  ASSERT_EQ(rules[0].applies, wendle::rule::place::piece_start);
  std::string inside = "x" + std::string(rules[0].pattern);
  inside.resize(wendle::rewrite_line(inside.data(), inside.size()));
  EXPECT_EQ(inside, "x" + std::string(rules[0].pattern));
  EXPECT_TRUE(std::all_of(rules.begin() + 1, rules.end(),
                          [](const wendle::rule& rule) { return rule.applies == wendle::rule::place::anywhere; }));
}

// The inputs that come closest to the bound: a long line cut as often as
// can be, every piece 195 bytes (a four-byte character wherever a longer
// piece would split one), and lines of exactly the longest piece, whose
// line feed then ends an empty line of its own. The cut line comes within
// one byte of the bound; a rule that lengthened, or a shorter cut, would
// pass it.
TEST(engine_description, output_size_limit_is_never_passed) {
  const std::string cut_unit = "\xF0\x9F\x8F\xA0" + std::string(191, 'x');
  const std::string full_line = std::string(wendle::max_piece_length, 'x') + "\n";
  for (const std::size_t units : {0, 1, 2, 100}) {
    std::string cut_often;
    std::string full_lines;
    for (std::size_t i = 0; i < units; ++i) {
      cut_often += cut_unit;
      full_lines += full_line;
    }
    for (const std::string& input : {cut_often + "x", cut_often, full_lines, full_lines + "H"}) {
      EXPECT_LE(wendle::translate(input).size(), wendle::translated_size_limit(input.size())) << units << " units";
    }
    const std::string input = cut_often + "x";
    EXPECT_GE(wendle::translate(input).size() + 1, wendle::translated_size_limit(input.size())) << units << " units";
  }
}

}  // namespace
