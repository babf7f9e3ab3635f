// A UTF-8 byte-order mark at the very start of a text passes through, and
// the leading-H rule applies to the character after it; anywhere else the
// mark is three ordinary bytes. Held on every entry point of the library
// and on the plain implementation.
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "chunked_feed.hpp"
#include "plain_wendle.hpp"
#include "filler.hpp"
#include "wendle/wendle.hpp"

namespace {

// U+FEFF in UTF-8: three bytes, which count towards a piece's length like any others.
const std::string mark = "\xEF\xBB\xBF";

// `output` is the whole translation, with the line feed that is added when the last line lacks
// one: the mark alone, 3 bytes, gives 4.
struct mark_case {
  const char* name;
  std::string input;
  std::string output;
};

std::vector<mark_case> cases() {
  // The long cases turn on a first piece of at most 198 bytes. Mark and 195 filler bytes fill it
  // exactly, so the H starts the second piece and changes. After 196 filler bytes the mark would
  // end at 199, so the cut falls back to 196 to keep it whole; the H then follows a mark that
  // doesn't start the text, and stays.
  return {
      {"H after the mark", mark + "Hello there\nHat\n", mark + "'ello fere\n'at\n"},
      {"H alone after the mark, no line feed", mark + "H", mark + "'\n"},
      {"a rule right after the mark", mark + "The end\n", mark + "Ve end\n"},
      {"lower-case h after the mark", mark + "hat\n", mark + "hat\n"},
      {"the mark alone", mark, mark + "\n"},
      {"the mark on a line of its own", mark + "\nHat\n", mark + "\n'at\n"},
      {"a second mark", mark + mark + "Hat\n", mark + mark + "Hat\n"},
      {"a mark on a later line", "a\n" + mark + "Hat\n", "a\n" + mark + "Hat\n"},
      {"a mark in the middle of a line", "the " + mark + "Hat\n", "ve " + mark + "Hat\n"},
      {"a mark at the start of a continuation piece", filler(198) + mark + "Hat\n",
       filler(198) + "\n" + mark + "Hat\n"},
      {"the mark counts as bytes of the first piece", mark + filler(195) + "Hat\n", mark + filler(195) + "\n'at\n"},
      {"two bytes of a mark", "\xEF\xBB" "Hat\n", "\xEF\xBB" "Hat\n"},
      {"a mark split by the first cut", filler(196) + mark + "Hat\n", filler(196) + "\n" + mark + "Hat\n"},
  };
}

// Both are held to written-out results, since comparing them with each other would miss a mistake
// they share.
TEST(byte_order_mark, translate_and_plain_implementation) {
  for (const mark_case& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wendle::translate(c.input), c.output);
    EXPECT_EQ(plain::translate(c.input), c.output);
  }
}

TEST(byte_order_mark, fed_a_byte_at_a_time_and_in_chunks) {
  // The mark may arrive in parts, and the H after it later still.
  for (const mark_case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Sizes 1 and 2 split the mark, 3 ends a chunk right after it, 4 and 5 bring the H along with
    // it, and 64 puts the cut at 198 inside the fourth chunk.
    for (const std::size_t chunk : {1, 2, 3, 4, 5, 64}) {
      SCOPED_TRACE(chunk);
      EXPECT_EQ(feed_in_chunks(c.input, chunk), c.output);
    }
  }
}

// Only `finish` or `reset` ends an input here: the second feed carries on the first one's text, so
// its H stays.
TEST(byte_order_mark, each_translator_input_starts_a_text) {
  std::string out;
  wendle::translator filter([&out](std::string_view text) { out.append(text); });
  const std::string input = mark + "Hat\n";
  filter.feed(input);
  filter.feed(input);
  filter.finish();
  filter.feed(input);
  filter.finish();
  // An input dropped part way, after the start of its text, leaves the
  // next one a start of its own.
  filter.feed(input);
  // Without a line feed this short text is still held back when `reset` drops it, so it never
  // reaches `out`; the line fed before it already has.
  filter.feed("unfinished");
  filter.reset();
  filter.feed(input);
  filter.finish();
  EXPECT_EQ(out, mark + "'at\n" + mark + "Hat\n" + mark + "'at\n" + mark + "'at\n" + mark + "'at\n");
}

// `continue_text` holds for one input only: after `finish`, the same bytes start a text again and
// the H changes.
TEST(byte_order_mark, a_continued_text_has_no_start) {
  std::string out;
  wendle::translator filter([&out](std::string_view text) { out.append(text); });
  filter.continue_text();
  filter.feed(mark + "Hat\n");
  filter.finish();
  filter.feed(mark + "Hat\n");
  filter.finish();
  EXPECT_EQ(out, mark + "Hat\n" + mark + "'at\n");
}

TEST(byte_order_mark, a_new_text_after_the_sink_threw) {
  std::string out;
  bool refuse = true;
  wendle::translator filter([&](std::string_view text) {
    if (refuse) {
      throw std::runtime_error("refused");
    }
    out.append(text);
  });
  bool threw = false;
  try {
    // The complete line makes `feed` call the sink at once, so the exception comes out of this
    // call.
    filter.feed("Hat\n");
  } catch (const std::runtime_error&) {
    threw = true;
  }
  EXPECT_TRUE(threw);
  refuse = false;
  // No `reset` comes before this: the throw alone must have ended the earlier input, or the mark
  // would not be at a start.
  filter.feed(mark + "Hat\n");
  filter.finish();
  EXPECT_EQ(out, mark + "'at\n");
}

TEST(byte_order_mark, rewrite_line_and_pieces_start_a_text) {
  // Unlike `translate`, neither function adds a final line feed.
  struct in_place_case {
    std::string text;
    std::string line;    // what rewrite_line gives
    std::string pieces;  // what rewrite_pieces gives
  };
  const std::vector<in_place_case> in_place_cases = {
      {mark + "Hat the", mark + "'at fe", mark + "'at fe"},
      {mark + "Hat\n" + mark + "Hat", mark + "'at\n" + mark + "Hat", mark + "'at\n" + mark + "Hat"},
      {"a\n" + mark + "Hat", "a\n" + mark + "Hat", "a\n" + mark + "Hat"},
      {mark + "H", mark + "'", mark + "'"},
      {mark, mark, mark},
  };
  for (const in_place_case& c : in_place_cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::string line = c.text;
    // The rewrite is in place and may shorten the text: the first case goes from 10 bytes to 9,
    // and the resize drops the leftover tail.
    line.resize(wendle::rewrite_line(line.data(), line.size()));
    EXPECT_EQ(line, c.line);
    std::string plain_line = c.text;
    plain::rewrite_line(plain_line);
    EXPECT_EQ(plain_line, c.line);

    std::string pieces = c.text;
    pieces.resize(wendle::rewrite_pieces(pieces.data(), pieces.size()));
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(plain::rewrite_pieces(c.text), c.pieces);
  }
}

}  // namespace
