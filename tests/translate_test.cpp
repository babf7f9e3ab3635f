// The filter as a whole: how input is cut into pieces and each piece
// written as a line, and that the output does not depend on how the input
// arrives.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "chunked_feed.hpp"
#include "corpus.hpp"
#include "filter_cases.hpp"
#include "filler.hpp"
#include "kernel_params.hpp"
#include "kernel_registry.hpp"
#include "plain_wendle.hpp"
#include "wendle/wendle.hpp"

void PrintTo(const filter_case& c, std::ostream* os) {
  *os << testing::PrintToString(c.input) << " -> " << testing::PrintToString(c.output);
}

namespace {

using namespace std::string_literals;

// Cases for the filter alone, beyond those in filter_cases.json, which
// every build's end-to-end tests share.
struct translate_case {
  const char* name;
  std::string input;
  std::string output;
};

std::vector<translate_case> cases() {
  return {
      {"empty input", "", ""},
      {"198 without line feed", filler(198), filler(198) + "\n"},
      {"a pattern split by a cut", filler(197) + " the end\n", filler(197) + " \nve end\n"},
      {"a cut just after a pattern", filler(194) + " my my\n", filler(194) + " me \nmy\n"},
      {"zero byte alone", "\0\n"s, "\0\n"s},
      {"carriage return is a character", "the\r\n", "ve\r\n"},
  };
}

class translate_on_kernel : public engine_on_kernel<wendle::detail::kernel_entry> {};

TEST_P(translate_on_kernel, cuts_pieces) {
  for (const translate_case& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wendle::translate(c.input), c.output);
    EXPECT_EQ(plain::translate(c.input), c.output);
  }
}

class shared_filter_cases : public engine_on_kernel<std::tuple<wendle::detail::kernel_entry, filter_case>> {};

TEST_P(shared_filter_cases, filter_and_plain) {
  const filter_case& c = std::get<1>(GetParam());
  EXPECT_EQ(wendle::translate(c.input), c.output);
  EXPECT_EQ(plain::translate(c.input), c.output);
}

INSTANTIATE_TEST_SUITE_P(cases, shared_filter_cases,
                         testing::Combine(testing::ValuesIn(wendle::detail::built_kernels()),
                                          testing::ValuesIn(read_filter_cases())),
                         kernel_and_case_name(read_filter_cases().size()));

TEST_P(translate_on_kernel, any_chunk_sizes) {
  // Long and short lines over several buffers' worth of input.
  std::string input;
  for (const translate_case& c : cases()) {
    input += c.input;
  }
  for (const filter_case& c : read_filter_cases()) {
    input += c.input;
  }
  for (int i = 0; i < 600; ++i) {
    input += filler(static_cast<std::size_t>(i % 450), "Ht h"[i % 4]) + "Hello the house\n";
  }
  const std::string expected = plain::translate(input);
  for (const std::size_t chunk : {1, 2, 197, 198, 199, 4096, 65535, 65536, 1 << 20}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(feed_in_chunks(input, chunk), expected);
  }
}

TEST(translator, hands_out_whole_pieces_before_more_input) {
  std::string out;
  wendle::translator filter([&out](std::string_view text) { out.append(text); });
  filter.feed("the first\nthe sec");
  EXPECT_EQ(out, "ve first\n");
  filter.feed("ond\n");
  EXPECT_EQ(out, "ve first\nve second\n");
  filter.feed("the end");
  filter.finish();
  EXPECT_EQ(out, "ve first\nve second\nve end\n");
}

// The translator looks for the last line feed it holds backwards, in
// stretches that grow. Handed a line and then a long one in one piece, it
// hands out the first line and the second's complete pieces at once,
// however far back the line feed lies; and it finds the last of two line
// feeds together.
TEST(translator, finds_the_last_line_feed_however_far_back) {
  for (std::size_t distance = 0; distance < 9000; ++distance) {
    std::string out;
    wendle::translator filter([&out](std::string_view text) { out.append(text); });
    filter.feed("the line\n" + filler(distance));
    std::string expected = "ve line\n";
    for (std::size_t piece = 0; piece < distance / 198; ++piece) {
      expected += filler(198) + "\n";
    }
    ASSERT_EQ(out, expected) << "a line feed " << distance << " bytes from the end";
  }
  std::string out;
  wendle::translator filter([&out](std::string_view text) { out.append(text); });
  filter.feed(filler(300) + "\n\n");
  EXPECT_EQ(out, filler(198) + "\n" + filler(102) + "\n\n");
}

// Text with no line feed at all, over several buffers' worth.
TEST_P(translate_on_kernel, no_line_feed) {
  const std::string no_line_feed = " " + filler(200000, 't') + " the";
  EXPECT_EQ(feed_in_chunks(no_line_feed, 4096), plain::translate(no_line_feed));
}

// As the program reads: straight into the translator's space, taken as a
// std::span, as much as fits each time, over several buffers' worth and across
// pieces cut in the middle of a long line.
TEST_P(translate_on_kernel, input_space) {
  std::string input;
  for (int i = 0; i < 6000; ++i) {
    input += "Hello there, this is my house\n" + filler(static_cast<std::size_t>(i % 500), 'h') + " the\n";
  }
  std::string out;
  wendle::translator filter([&out](std::string_view text) { out.append(text); });
  std::string_view rest = input;
  while (!rest.empty()) {
    const std::span<char> space = filter.input_space();
    ASSERT_FALSE(space.empty());
    const std::size_t taken = std::min(space.size(), rest.size());
    std::copy_n(rest.begin(), taken, space.begin());
    filter.commit(taken);
    rest.remove_prefix(taken);
  }
  filter.finish();
  EXPECT_TRUE(out == plain::translate(input));
}

INSTANTIATE_TEST_SUITE_P(kernels, translate_on_kernel, testing::ValuesIn(wendle::detail::built_kernels()),
                         kernel_test_name);

using real_prose = corpus_test;

TEST_F(real_prose, agrees_with_the_plain_implementation) {
  ASSERT_GT(corpus().size(), 1000000U);
  EXPECT_TRUE(wendle::translate(corpus()) == plain::translate(corpus()));
}

}  // namespace
