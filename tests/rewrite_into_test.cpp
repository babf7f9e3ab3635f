// A translator rewriting straight into memory its caller offers: the same
// output as into its own buffer, the text the sink receives where the
// offer said, never a byte written outside the space, and an offer used
// by one call only.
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

TEST(rewrite_into, same_output_wherever_it_is_rewritten) {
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

TEST(rewrite_into, an_offer_is_given_up_by_the_next_call) {
  struct later_call {
    const char* name;
    void (*call)(wendle::translator&);
  };
  // Calls that rewrite nothing, and one that throws away what is held.
  const std::array<later_call, 3> calls = {{
      {"a feed of an unfinished line", [](wendle::translator& t) { t.feed("the unfin"); }},
      {"a commit of nothing", [](wendle::translator& t) { t.commit(0); }},
      {"reset", [](wendle::translator& t) { t.reset(); }},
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

}  // namespace
