// rewrite_line on single pieces: each rule alone, the overlaps between
// rules, patterns at the start and end of a piece, and exact case. The
// plain implementation is held to the same table, so that it can serve as
// the oracle of the other tests.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "kernel_entry.hpp"
#include "kernel_params.hpp"
#include "kernel_registry.hpp"
#include "plain_wendle.hpp"
#include "wendle/wendle.hpp"

namespace {

using namespace std::string_literals;

struct rewrite_case {
  std::string piece;
  std::string rewritten;
};

const std::vector<rewrite_case> cases = {
    // Worked examples of the accent.
    {"The cat sat on the mat", "Ve cat sat on ve mat"},
    {"Hello there, this is my house", "'ello fere, vis is me 'ahse"},
    {"Thing going first ", "Fin goin firs "},
    {"with the lady", "wiv ve lidy"},
    {"Three things", "Free fings"},
    {"They thought", "Fey fahght"},
    {"Mouth", "Mahv"},
    {"just the best ", "jus ve bes "},
    {"about the house, mate", "abaht ve 'ahse, mate"},
    {"nothing ", "novin "},

    // Each pattern rule alone, in table order.
    {"The end", "Ve end"},
    {"This way", "Vis way"},
    {"Thanks", "Fanks"},
    {"sing song", "sin song"},
    {"last one", "las one"},
    {"at the end", "at ve end"},
    {"is this it", "is vis it"},
    {"a thorn", "a forn"},
    {"bath", "bav"},
    {"out", "aht"},
    {"OUT", "AHT"},
    {"is my cat", "is me cat"},
    {"is MY cat", "is ME cat"},
    {"ladybird", "lidybird"},
    {"a hat", "a 'at"},
    {"a Hat", "a 'at"},

    // Occurrences that share a space are all rewritten.
    {" the the ", " ve ve "},
    {" my my my ", " me me me "},
    {" this this ", " vis vis "},
    {"The The ", "Ve Ve "},
    {"oh my, my ", "oh my, me "},

    // Order decides between rules that overlap.
    {"What is this? This ", "What is fis? Vis "},
    {"Thing ", "Fin "},
    {"ing st ", "in s "},
    {" thth", " fv"},
    {"a thist one", "a vis one"},
    {"a thist", "a fist"},
    {"Thist one", "Fis one"},
    {"thist one", "vis one"},
    {"a thistst one", "a fists one"},
    {"the this thist the ", "ve vis vis ve "},
    {"the house", "ve 'ahse"},
    {"mouth ", "mahv "},

    // The start and end of a piece never count as a space.
    {"The", "Fe"},
    {"the", "ve"},
    {"Then", "Fen"},
    {"thth", "vv"},
    {"this is", "vis is"},
    {"ring", "ring"},
    {"last", "last"},
    {"my dog", "my dog"},
    {"is my", "is my"},
    {"a the", "a fe"},
    {"h", "h"},
    {" h", " '"},

    // Only a space is a space.
    {" the\tend", " fe\tend"},
    {"sing\tsong", "sing\tsong"},

    // The leading-H rule: the first character only, capital only.
    {"Hat", "'at"},
    {"hat", "hat"},
    {" hat Hat", " 'at 'at"},
    {"house", "hahse"},
    {"HH", "'H"},
    {"H", "'"},

    // Case is exact.
    {"THE OUT", "THE AHT"},
    {" MY HOUSE", " ME 'AHSE"},
    {"OUou", "AHah"},
    {"Lady", "Lady"},
    {"tHe", "tHe"},

    // Text that no rule touches, zero bytes included.
    {"100% sure", "100% sure"},
    {"", ""},
    {"ab\0the"s, "ab\0ve"s},
    {"a\0 hat"s, "a\0 'at"s},
    {"\0Hat"s, "\0Hat"s},
    {"the\r", "ve\r"},

    // Matches that straddle the kernels' 16- and 32-byte windows.
    {std::string(14, 'x') + " the " + std::string(12, 'x') + " this " + std::string(9, 'x') + "Thing ",
     std::string(14, 'x') + " ve " + std::string(12, 'x') + " vis " + std::string(9, 'x') + "Fin "},
    {std::string(31, '.') + "th" + std::string(30, '.') + "ou", std::string(31, '.') + "v" + std::string(30, '.') + "ah"},
    {std::string(29, ' ') + "my my my my my ", std::string(29, ' ') + "me me me me me "},
};

void PrintTo(const rewrite_case& c, std::ostream* os) {
  *os << testing::PrintToString(c.piece) << " -> " << testing::PrintToString(c.rewritten);
}

// Each case on each kernel, a test of its own.
class rewrite_line_kernels : public per_kernel<std::tuple<wendle::detail::kernel_entry, rewrite_case>> {
 protected:
  static const wendle::detail::kernel_entry& kernel() { return std::get<0>(GetParam()); }
  static const rewrite_case& test_case() { return std::get<1>(GetParam()); }
};

TEST_P(rewrite_line_kernels, one_piece) {
  std::string piece = test_case().piece;
  const std::size_t length = kernel().line(piece.data(), piece.size());
  ASSERT_LE(length, piece.size());
  piece.resize(length);
  EXPECT_EQ(piece, test_case().rewritten);
}

TEST_P(rewrite_line_kernels, between_pieces) {
  // Each case between two others, separated by line feeds: no rule may
  // reach across a line feed, and each piece gets its own leading H.
  std::string text = "Hat the\n" + test_case().piece + "\nHello my\n";
  text.resize(kernel().pieces(text.data(), text.size()));
  EXPECT_EQ(text, "'at fe\n" + test_case().rewritten + "\n'ello my\n");
}

INSTANTIATE_TEST_SUITE_P(cases, rewrite_line_kernels,
                         testing::Combine(testing::ValuesIn(wendle::detail::built_kernels()), testing::ValuesIn(cases)),
                         kernel_and_case_name(cases.size()));

class rewrite_line_table : public testing::TestWithParam<rewrite_case> {};

TEST_P(rewrite_line_table, plain_implementation) {
  std::string piece = GetParam().piece;
  plain::rewrite_line(piece);
  EXPECT_EQ(piece, GetParam().rewritten);
}

INSTANTIATE_TEST_SUITE_P(cases, rewrite_line_table, testing::ValuesIn(cases));

}  // namespace
