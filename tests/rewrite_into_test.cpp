// A translator rewriting straight into memory its caller offers: the same
// output as into its own buffer, the text the sink receives where the
// offer said, never a byte written outside the space, and an offer that
// lasts one call, each of its rewrites right after the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "wendle/wendle.hpp"

namespace {

constexpr char untouched = '\x5a';

std::string mixed_text() {
  std::string text;
  while (text.size() < 300000) {
    text += "Hello there, this is my house.\nThe lady sings thist OUT loud\n";
    text += std::string(450, 'h') + " the thing\n";
  }
  return text;
}

// Memory offered to a translator, with bytes on either side of it that it
// must leave alone.
struct offered_memory {
  static constexpr std::size_t margin = 256;
  std::vector<char> bytes;

  explicit offered_memory(std::size_t size) : bytes(size + 2 * margin, untouched) {}

  [[nodiscard]] char* space() { return bytes.data() + margin; }
  [[nodiscard]] std::size_t size() const { return bytes.size() - 2 * margin; }
  [[nodiscard]] bool margins_untouched() const {
    for (std::size_t at = 0; at < margin; ++at) {
      if (bytes[at] != untouched || bytes[bytes.size() - 1 - at] != untouched) {
        return false;
      }
    }
    return true;
  }
};

// A caller that keeps its output in memory of its own, as a buffer for
// output that is written later: before each commit it offers the part of
// the buffer after what it holds. `room` sets how much it offers at most.
struct holding_caller {
  offered_memory memory;
  std::size_t held = 0;
  std::size_t copied = 0;  // bytes the sink received outside the offer
  std::size_t room;
  wendle::translator filter{[this](std::string_view text) { take(text); }};

  explicit holding_caller(std::size_t offered_room) : memory(40 * wendle::translator::output_room), room(offered_room) {}

  void take(std::string_view text) {
    if (text.data() != memory.space() + held) {
      copied += text.size();
      text.copy(memory.space() + held, text.size());
    }
    held += text.size();
  }

  void offer() {
    filter.rewrite_into({memory.space() + held, std::min(room, memory.size() - held)});
  }

  std::string run(std::string_view input, std::size_t read_size) {
    while (!input.empty()) {
      const wendle::char_span space = filter.input_space();
      const std::size_t count = std::min({read_size, space.size(), input.size()});
      input.copy(space.data(), count);
      input.remove_prefix(count);
      offer();
      filter.commit(count);
    }
    offer();
    filter.finish();
    return {memory.space(), held};
  }
};

TEST(rewrite_into, the_output_is_the_same_wherever_it_is_rewritten) {
  struct offer_case {
    const char* name;
    std::size_t room;
    std::size_t read_size;
    bool copies;  // whether some output must still reach the sink elsewhere
  };
  const std::array<offer_case, 4> cases = {{
      {"always room enough, whole blocks", wendle::translator::output_room, std::size_t{1} << 16, false},
      {"always room enough, short reads", wendle::translator::output_room, 1000, false},
      {"room for the short reads' rewrites only", 4000, 1000, false},
      {"too little room for whole blocks", 4000, std::size_t{1} << 16, true},
  }};
  const std::string input = mixed_text();
  const std::string expected = wendle::translate(input);
  for (const offer_case& c : cases) {
    SCOPED_TRACE(c.name);
    holding_caller caller(c.room);
    EXPECT_EQ(caller.run(input, c.read_size), expected);
    EXPECT_EQ(caller.copied > 0, c.copies);
    EXPECT_TRUE(caller.memory.margins_untouched());
  }
}

TEST(rewrite_into, nothing_is_written_outside_the_space) {
  // A block that fills the translator's input, of whole lines, and a
  // space just large enough for its rewriting, or one byte too small: the
  // rewriting may fill the first to its end, and must skip the second.
  std::string input;
  while (input.size() < (std::size_t{1} << 16) - 300) {
    input += "the house\n";
  }
  input += std::string((std::size_t{1} << 16) - input.size() - 1, 'h') + "\n";
  for (const std::size_t size : {wendle::translator::output_room, wendle::translator::output_room - 1}) {
    SCOPED_TRACE(size);
    offered_memory memory(size);
    const char* received_at = nullptr;
    std::string received;
    wendle::translator filter{[&](std::string_view text) {
      received_at = received.empty() ? text.data() : received_at;
      received.append(text);
    }};
    filter.rewrite_into({memory.space(), memory.size()});
    filter.feed(input);
    EXPECT_TRUE(memory.margins_untouched());
    EXPECT_EQ(received_at == memory.space(), size == wendle::translator::output_room);
    filter.finish();
    EXPECT_EQ(received, wendle::translate(input));
  }
}

TEST(rewrite_into, an_offer_is_given_up_when_the_next_call_returns) {
  struct later_call {
    const char* name;
    void (*call)(wendle::translator&);
  };
  // Calls that rewrite nothing: the offer goes with them all the same.
  const std::array<later_call, 3> calls = {{
      {"a feed of an unfinished line", [](wendle::translator& t) { t.feed("the unfin"); }},
      {"a commit of nothing", [](wendle::translator& t) { t.commit(0); }},
      {"a finish with nothing held", [](wendle::translator& t) { t.finish(); }},
  }};
  for (const later_call& c : calls) {
    SCOPED_TRACE(c.name);
    offered_memory memory(wendle::translator::output_room);
    std::vector<const char*> received_at;
    wendle::translator filter{[&](std::string_view text) { received_at.push_back(text.data()); }};
    filter.rewrite_into({memory.space(), memory.size()});
    c.call(filter);
    // The caller may use the memory for something else now.
    filter.feed("ished line\nthe house\n");
    filter.finish();
    ASSERT_FALSE(received_at.empty());
    for (const char* at : received_at) {
      EXPECT_NE(at, memory.space());
    }
    EXPECT_EQ(std::string(memory.space(), 8), std::string(8, untouched));
  }
}

// A call that rewrites, with what the caller does before its offer and
// between the offer and the call.
struct rewriting_call {
  const char* name = nullptr;
  void (*before)(wendle::translator&) = nullptr;   // before the offer
  void (*between)(wendle::translator&) = nullptr;  // between the offer and the call
  void (*call)(wendle::translator&) = nullptr;
  std::size_t fed = 0;  // the call's input, for a space of the size the docs give for a feed
};

// The call made once on a translator without the offer and once with it.
void expect_rewritten_into_the_offer(const rewriting_call& c) {
  std::string expected;
  wendle::translator plain{[&](std::string_view text) { expected.append(text); }};
  c.before(plain);
  expected.clear();
  c.between(plain);
  c.call(plain);
  ASSERT_FALSE(expected.empty());

  offered_memory memory(c.fed == 0 ? wendle::translator::output_room
                                   : wendle::translated_size_limit(c.fed) + wendle::translator::output_room);
  std::string received;
  bool in_place = true;
  wendle::translator filter{[&](std::string_view text) {
    in_place = in_place && text.data() == memory.space() + received.size();
    received.append(text);
  }};
  c.before(filter);
  received.clear();
  filter.rewrite_into({memory.space(), memory.size()});
  c.between(filter);
  c.call(filter);
  EXPECT_EQ(received, expected);
  EXPECT_TRUE(in_place);
  EXPECT_TRUE(memory.margins_untouched());
}

// What a caller does between its offer and the call that rewrites, and
// that call: the sink receives what a translator without the offer gives,
// the first text at the start of the space and every later text of the
// same call right after the one before.
TEST(rewrite_into, the_next_call_rewrites_into_the_offer) {
  static constexpr std::size_t long_feed = 5 * (std::size_t{1} << 16) + 12345;
  // Lines whose cuts fall early, before a character of four bytes.
  static const auto dense_cuts = [] {
    std::string text;
    while (text.size() < 3 * (std::size_t{1} << 16)) {
      text += std::string(195, 'a') + "\xf0\x9f\x8f\xa0";
    }
    return text;
  };
  const auto nothing = [](wendle::translator&) {};
  const auto finish = [](wendle::translator& t) { t.finish(); };
  const std::array<rewriting_call, 7> calls = {{
      {"reset between", nothing, [](wendle::translator& t) { t.reset(); },
       [](wendle::translator& t) { t.feed("abc the\n"); }},
      {"continue_text between", nothing, [](wendle::translator& t) { t.continue_text(); },
       [](wendle::translator& t) { t.feed("the house\n"); }},
      {"input_space between", nothing, [](wendle::translator& t) { (void)t.input_space(); },
       [](wendle::translator& t) { t.feed("my house\n"); }},
      {"a finish that ends an unfinished line", [](wendle::translator& t) { t.feed("the unfinished"); }, nothing,
       finish},
      // A cut that only the end of the input settles, then the rest of
      // the line: two rewrites in one finish.
      {"a finish that rewrites twice", [](wendle::translator& t) { t.feed(std::string(197, 'h') + "\xe2\x82"); },
       nothing, finish},
      {"a feed of more than 64 KiB", nothing, nothing,
       [](wendle::translator& t) { t.feed(mixed_text().substr(0, long_feed)); }, long_feed},
      {"a feed of more than 64 KiB cut every 198 bytes or less", [](wendle::translator& t) { t.feed("the hou"); },
       nothing, [](wendle::translator& t) { t.feed(dense_cuts()); }, dense_cuts().size()},
  }};
  for (const rewriting_call& c : calls) {
    SCOPED_TRACE(c.name);
    expect_rewritten_into_the_offer(c);
  }
}

// A space that holds the first rewrite of a call but not the second: the
// second goes to the translator's own buffer, and so does every later one
// of that call, so that the text in the space is always the start of the
// call's output.
TEST(rewrite_into, a_rewrite_that_does_not_fit_ends_the_offer) {
  std::string input;
  while (input.size() < 3 * (std::size_t{1} << 16)) {
    input += "the house\n";
  }
  offered_memory memory(wendle::translator::output_room + 1000);
  std::vector<const char*> received_at;
  std::string received;
  wendle::translator filter{[&](std::string_view text) {
    received_at.push_back(text.data());
    received.append(text);
  }};
  filter.rewrite_into({memory.space(), memory.size()});
  filter.feed(input);
  filter.finish();
  EXPECT_EQ(received, wendle::translate(input));
  ASSERT_GE(received_at.size(), 3U);
  EXPECT_EQ(received_at[0], memory.space());
  for (std::size_t at = 1; at < received_at.size(); ++at) {
    EXPECT_FALSE(received_at[at] >= memory.space() && received_at[at] < memory.space() + memory.size()) << at;
  }
  EXPECT_TRUE(memory.margins_untouched());
}

}  // namespace
