// Cutting long lines that hold UTF-8 text: a cut never splits a
// well-formed character, every other cut stays at 198 bytes, and neither
// depends on the kernel or on how the input arrives.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "block_buffers.hpp"
#include "chunked_feed.hpp"
#include "corpus.hpp"
#include "filler.hpp"
#include "kernel_params.hpp"
#include "plain_wendle.hpp"
#include "wendle/wendle.hpp"

namespace {

using namespace std::string_literals;

struct cut_case {
  std::string name;
  std::string input;
  std::string output;
};

struct character {
  const char* name;
  std::string bytes;
};

const std::array<character, 3> characters = {{
    {"2-byte e acute", "\xc3\xa9"},
    {"3-byte euro sign", "\xe2\x82\xac"},
    {"4-byte house", "\xf0\x9f\x8f\xa0"},
}};

std::vector<cut_case> cut_cases() {
  std::vector<cut_case> cases;
  // A character with `before` of its bytes before the limit moves whole
  // to the next piece.
  for (const character& c : characters) {
    for (std::size_t before = 1; before < c.bytes.size(); ++before) {
      const std::string prefix = filler(198 - before);
      cases.push_back({c.name + " with "s + std::to_string(before) + " bytes before the limit",
                       prefix + c.bytes + "x\n", prefix + "\n" + c.bytes + "x\n"});
    }
    cases.push_back({c.name + " ending at the limit"s, filler(198 - c.bytes.size()) + c.bytes + "x\n",
                     filler(198 - c.bytes.size()) + c.bytes + "\nx\n"});
    cases.push_back({c.name + " starting at the limit"s, filler(198) + c.bytes + "\n", filler(198) + "\n" + c.bytes + "\n"});
  }
  const std::string e_acute = "\xc3\xa9";
  const std::string euro = "\xe2\x82\xac";
  std::string euros;
  for (int i = 0; i < 150; ++i) {
    euros += euro;
  }
  const auto repeat = [](const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
      out += text;
    }
    return out;
  };
  const std::vector<cut_case> named = {
      // The next piece starts with the character, so it has no leading H.
      {"an H right after the moved cut", filler(197) + e_acute + "Hat\n", filler(197) + "\n" + e_acute + "Hat\n"},
      {"an H right after a cut between characters", filler(196) + e_acute + "Hat\n",
       filler(196) + e_acute + "\n'at\n"},
      {"a line feed right after the moved character", filler(197) + e_acute + "\n", filler(197) + "\n" + e_acute + "\n"},
      {"a rule at the end of a piece cut short", filler(194) + " th" + e_acute + "\n",
       filler(194) + " f\n" + e_acute + "\n"},
      // The next piece's 198 bytes are counted from the moved cut.
      {"a moved cut moves the cuts after it", "a" + euros + "\n",
       "a" + repeat(euro, 65) + "\n" + repeat(euro, 66) + "\n" + repeat(euro, 19) + "\n"},
      {"two-byte characters only: every cut already between characters", repeat(e_acute, 300),
       repeat(e_acute, 99) + "\n" + repeat(e_acute, 99) + "\n" + repeat(e_acute, 99) + "\n" + repeat(e_acute, 3) +
           "\n"},

      // Cuts that stay at the limit.
      {"a lead byte without its continuation", filler(197) + "\xc3" "A\n", filler(197) + "\xc3\nA\n"},
      {"stray continuation bytes", filler(197) + "\xa9\xa9\n", filler(197) + "\xa9\n\xa9\n"},
      {"a Latin-1 letter", filler(197) + "\xe9t\n", filler(197) + "\xe9\nt\n"},
      {"bytes that never lead a sequence", filler(197) + "\xc0\x80\n", filler(197) + "\xc0\n\x80\n"},
      {"a lead byte past F4", filler(196) + "\xf5\x80\x80\x80\n", filler(196) + "\xf5\x80\n\x80\x80\n"},
      {"a 3-byte sequence missing its last byte", filler(196) + "\xe2\x82x\n", filler(196) + "\xe2\x82\nx\n"},
      {"a 4-byte sequence missing its last byte", filler(195) + "\xf0\x9f\x8fx\n", filler(195) + "\xf0\x9f\x8f\nx\n"},
      {"a line feed where a continuation should be", filler(197) + "\xc3\n", filler(197) + "\xc3\n\n"},

      // The end of the input cuts the sequence short: the cut stays too.
      {"a lead byte at the end of the input", filler(197) + "\xc3", filler(197) + "\xc3\n"},
      {"two of three bytes, the limit between them", filler(197) + "\xe2\x82", filler(197) + "\xe2\n\x82\n"},
      {"three of four bytes, the limit after the second", filler(196) + "\xf0\x9f\x8f",
       filler(196) + "\xf0\x9f\n\x8f\n"},
  };
  cases.insert(cases.end(), named.begin(), named.end());
  return cases;
}

void PrintTo(const cut_case& c, std::ostream* os) { *os << c.name; }

// Each case through the translator on each kernel, a test of its own.
class utf8_cuts : public engine_on_kernel<std::tuple<wendle::detail::kernel_entry, cut_case>> {
 protected:
  static const cut_case& test_case() { return std::get<1>(GetParam()); }
};

TEST_P(utf8_cuts, filter_and_plain) {
  EXPECT_EQ(wendle::translate(test_case().input), test_case().output);
  EXPECT_EQ(plain::translate(test_case().input), test_case().output);
}

// Where the cut falls can wait on bytes that have not arrived yet.
TEST_P(utf8_cuts, split_anywhere) {
  const std::string& input = test_case().input;
  for (std::size_t split = 1; split < input.size(); ++split) {
    SCOPED_TRACE(split);
    std::string out;
    wendle::translator filter([&out](std::string_view text) { out.append(text); });
    filter.feed(std::string_view(input).substr(0, split));
    filter.feed(std::string_view(input).substr(split));
    filter.finish();
    ASSERT_EQ(out, test_case().output);
  }
  EXPECT_EQ(feed_in_chunks(input, 1), test_case().output);
}

INSTANTIATE_TEST_SUITE_P(cases, utf8_cuts,
                         testing::Combine(testing::ValuesIn(wendle::detail::built_kernels()),
                                          testing::ValuesIn(cut_cases())),
                         kernel_and_case_name(cut_cases().size()));

// Each case on each block pass, a test of its own.
class utf8_cut_kernels : public per_kernel<std::tuple<block_engine, cut_case>> {};

TEST_P(utf8_cut_kernels, cut_there) {
  const auto& [engine, test] = GetParam();
  EXPECT_EQ(block_buffers(test.input).rewritten(engine.block), test.output);
}

INSTANTIATE_TEST_SUITE_P(cases, utf8_cut_kernels,
                         testing::Combine(testing::ValuesIn(block_engines()), testing::ValuesIn(cut_cases())),
                         kernel_and_case_name(cut_cases().size()));

TEST(utf8_cut_stream, holds_a_piece_until_its_cut_is_known) {
  std::string out;
  wendle::translator filter([&out](std::string_view text) { out.append(text); });
  filter.feed(filler(198));
  EXPECT_EQ(out, filler(198) + "\n") << "an ASCII limit is a cut at once";
  out.clear();
  filter.feed(filler(197) + "\xc3");
  EXPECT_EQ(out, "") << "a lead byte before the limit: its continuation decides";
  filter.feed("\xa9");
  EXPECT_EQ(out, filler(197) + "\n");
  filter.feed(filler(194) + "\xf0\x9f");
  filter.feed("\x8f");
  EXPECT_EQ(out, filler(197) + "\n");
  filter.feed("A");
  EXPECT_EQ(out, filler(197) + "\n\xc3\xa9" + filler(194) + "\xf0\x9f\n") << "a broken sequence is cut at the limit";
  filter.finish();
  EXPECT_EQ(out, filler(197) + "\n\xc3\xa9" + filler(194) + "\xf0\x9f\n\x8f" "A\n");
}

// The translator holds 64 KiB of input at a time. After a first line whose
// length puts a long line's limit just at or before the end of the first
// 64 KiB, the character at that limit is only partly held.
cut_case across_the_first_buffer_end(std::size_t first_line, const character& c, std::size_t before) {
  constexpr std::size_t pieces_before = 330;
  cut_case out{c.name + ", "s + std::to_string(before) + " before the limit, first line " +
                   std::to_string(first_line),
               filler(first_line, 'b') + "\n" + filler(pieces_before * 198 - before) + c.bytes + "xyz\n",
               filler(first_line, 'b') + "\n"};
  for (std::size_t i = 1; i < pieces_before; ++i) {
    out.output += filler(198) + "\n";
  }
  out.output += filler(198 - before) + "\n" + c.bytes + "xyz\n";
  return out;
}

TEST(utf8_cut_stream, across_the_first_buffer_end) {
  for (const std::size_t first_line : {194, 195, 196}) {
    for (const character& c : characters) {
      for (std::size_t before = 1; before < c.bytes.size(); ++before) {
        const cut_case test = across_the_first_buffer_end(first_line, c, before);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, std::size_t{65535},
                                        std::size_t{65536}, std::size_t{65537}, test.input.size()}) {
          SCOPED_TRACE(testing::Message() << test.name << ", chunks of " << chunk);
          ASSERT_EQ(feed_in_chunks(test.input, chunk), test.output);
        }
      }
    }
  }
}

// Pieces as short as a cut makes them, line after line for several
// buffers: the most line feeds the cuts can add.
TEST(utf8_cut_stream, shortest_pieces_over_many_buffers) {
  std::string input;
  std::string expected = filler(195) + "\n";
  for (int i = 0; i < 2000; ++i) {
    input += i == 0 ? filler(195) : "\xf0\x9f\x8f\xa0" + filler(191);
    if (i > 0) {
      expected += "\xf0\x9f\x8f\xa0" + filler(191) + "\n";
    }
  }
  input += "\xf0\x9f\x8f\xa0\n";
  expected += "\xf0\x9f\x8f\xa0\n";
  EXPECT_TRUE(wendle::translate(input) == expected);
  EXPECT_TRUE(feed_in_chunks(input, 65536) == expected);
}

// Whether `text` is well-formed UTF-8: each lead byte followed by as many
// continuation bytes as it calls for, and no continuation byte elsewhere.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  if (lead < 0xc2) {
    return 0;
  }
  if (lead < 0xe0) {
    return 2;
  }
  if (lead < 0xf0) {
    return 3;
  }
  return lead < 0xf5 ? 4 : 0;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_length(static_cast<unsigned char>(text[at]));
    if (length == 0 || at + length > text.size()) {
      return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xc0U) != 0x80U) {
        return false;
      }
    }
    at += length;
  }
  return true;
}

// Each paragraph of `text` on one line (a line feed next to another stays,
// any other becomes a space), with a character of one of the lengths after
// every few words.
std::string utf8_paragraphs(const std::string& text) {
  const std::array<std::string_view, 5> mixed_in = {"\xc3\xa9", "\xe2\x80\x94", "\xf0\x9f\x8f\xa0", "\xc3\x9f",
                                                    "\xe4\xb8\xad"};
  std::string prose;
  std::size_t spaces = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool line_break = text[i] == '\n' && (i == 0 || text[i - 1] != '\n') &&
                            (i + 1 == text.size() || text[i + 1] != '\n');
    const char c = line_break ? ' ' : text[i];
    prose += c;
    if (c == ' ' && ++spaces % 7 == 0) {
      prose += mixed_in[spaces / 7 % mixed_in.size()];
    }
  }
  return prose;
}

using utf8_cut_prose = corpus_test;

TEST_F(utf8_cut_prose, long_lines_of_valid_utf8_stay_valid) {
  const std::string prose = utf8_paragraphs(corpus());
  ASSERT_TRUE(is_utf8(prose));
  const std::string out = wendle::translate(prose);
  EXPECT_TRUE(is_utf8(out));
  EXPECT_TRUE(out == plain::translate(prose));
  EXPECT_TRUE(feed_in_chunks(prose, 4093) == out);
}

}  // namespace
