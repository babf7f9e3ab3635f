// The streaming translator used wrongly: a sink that throws, a sink that
// calls back into its own translator, a commit of more than was lent. Each
// is defined, and leaves a translator that works.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "wendle/wendle.hpp"

namespace {

// Its sink refers to where it lives: it stays where it was made.
static_assert(!std::is_copy_constructible_v<wendle::translator>);
static_assert(!std::is_copy_assignable_v<wendle::translator>);
static_assert(!std::is_move_constructible_v<wendle::translator>);
static_assert(!std::is_move_assignable_v<wendle::translator>);

struct sink_failure : std::runtime_error {
  sink_failure() : std::runtime_error("the sink failed") {}
};

// Whether the call throws an `Exception`: a plain function where gtest's
// EXPECT_THROW would give each test a tangle of hidden branches.
template <typename Exception, typename Call>
bool throws(Call call) {
  try {
    call();
  } catch (const Exception&) {
    return true;
  } catch (...) {
    return false;
  }
  return false;
}

// Over two of the translator's buffers' worth, so that one feed calls the sink
// more than once.
std::string long_input() {
  std::string text;
  while (text.size() < 200000) {
    text += "the house\n";
  }
  return text;
}

// A translator whose sink records what it receives; on the call after
// `calls_before_misbehaving` calls, it first does what `misbehave` says.
struct recording_translator {
  std::string received;
  std::function<void()> misbehave;
  int calls_before_misbehaving = 0;
  wendle::translator filter{[this](std::string_view text) {
    if (misbehave && calls_before_misbehaving-- == 0) {
      misbehave();
    }
    received.append(text);
  }};

  // The translator as new: it holds nothing, lends its whole space, and
  // rewrites what comes next on its own.
  void expect_as_constructed() {
    wendle::translator fresh{[](std::string_view) {}};
    EXPECT_EQ(filter.input_space().size(), fresh.input_space().size());
    misbehave = nullptr;
    received.clear();
    filter.feed("the end");
    filter.finish();
    EXPECT_EQ(received, "ve end\n");
  }
};

struct translator_call {
  const char* name;
  void (*call)(wendle::translator&);
};

// Calls that hand the sink a line.
const std::array<translator_call, 3> handing_over = {{
    {"feed", [](wendle::translator& t) { t.feed("the first\nthe sec"); }},
    {"commit",
     [](wendle::translator& t) {
       const std::string_view text = "the first\nthe sec";
       text.copy(t.input_space().data(), text.size());
       t.commit(text.size());
     }},
    {"finish",
     [](wendle::translator& t) {
       t.feed("the unfinished");
       t.finish();
     }},
}};

void expect_reset_after_the_sink_throws(const translator_call& c) {
  SCOPED_TRACE(c.name);
  recording_translator r;
  r.misbehave = [] { throw sink_failure(); };
  EXPECT_TRUE(throws<sink_failure>([&] { c.call(r.filter); }));
  EXPECT_EQ(r.received, "");
  r.expect_as_constructed();
}

TEST(translator_contract, a_throwing_sink_leaves_it_as_new) {
  for (const translator_call& c : handing_over) {
    expect_reset_after_the_sink_throws(c);
  }
}

TEST(translator_contract, delivers_only_what_the_sink_took) {
  recording_translator r;
  r.misbehave = [] { throw sink_failure(); };
  r.calls_before_misbehaving = 1;
  EXPECT_TRUE(throws<sink_failure>([&] { r.filter.feed(long_input()); }));
  // The first block's whole pieces, and nothing after them.
  const std::string whole = wendle::translate(long_input());
  ASSERT_GT(r.received.size(), 0U);
  ASSERT_LT(r.received.size(), whole.size());
  EXPECT_EQ(r.received, whole.substr(0, r.received.size()));
  r.expect_as_constructed();
}

TEST(translator_contract, reset_forgets_what_is_held) {
  struct held_input {
    const char* name;
    std::string text;
  };
  const std::array<held_input, 3> inputs = {{
      {"an unfinished line", "the first\nthe sec"},
      {"a long line, some of it cut into pieces", std::string(1000, 't') + " the"},
      {"more than a block, ending in an unfinished line", long_input() + "the sec"},
  }};
  for (const held_input& input : inputs) {
    SCOPED_TRACE(input.name);
    recording_translator r;
    r.filter.feed(input.text);
    const std::string delivered = r.received;
    r.filter.reset();
    EXPECT_EQ(r.received, delivered);
    r.expect_as_constructed();
  }
}

// Calls a sink might make into its own translator.
const std::array<translator_call, 6> reentries = {{
    {"feed", [](wendle::translator& t) { t.feed("the\n"); }},
    {"input_space", [](wendle::translator& t) { (void)t.input_space(); }},
    {"commit", [](wendle::translator& t) { t.commit(0); }},
    {"rewrite_into", [](wendle::translator& t) { t.rewrite_into({}); }},
    {"finish", [](wendle::translator& t) { t.finish(); }},
    {"reset", [](wendle::translator& t) { t.reset(); }},
}};

void expect_reentry_refused(const translator_call& reentry) {
  SCOPED_TRACE(reentry.name);
  recording_translator r;
  r.misbehave = [&] { reentry.call(r.filter); };
  EXPECT_TRUE(throws<std::logic_error>([&] { r.filter.feed("the first\n"); }));
  r.expect_as_constructed();
}

TEST(translator_contract, a_call_from_the_sink_is_refused) {
  for (const translator_call& reentry : reentries) {
    expect_reentry_refused(reentry);
  }
}

TEST(translator_contract, a_caught_refusal_changes_nothing) {
  recording_translator r;
  r.misbehave = [&] { EXPECT_TRUE(throws<std::logic_error>([&] { r.filter.feed("the lady\n"); })); };
  r.filter.feed("the first\nthe sec");
  r.filter.feed("ond\n");
  r.filter.finish();
  EXPECT_EQ(r.received, "ve first\nve second\n");
}

TEST(translator_contract, overlong_commit_is_refused) {
  recording_translator r;
  r.filter.feed("the sec");
  const std::size_t room = r.filter.input_space().size();
  EXPECT_TRUE(throws<std::out_of_range>([&] { r.filter.commit(room + 1); }));
  EXPECT_EQ(r.filter.input_space().size(), room);
  const std::string_view rest = "ond\n";
  rest.copy(r.filter.input_space().data(), rest.size());
  r.filter.commit(rest.size());
  EXPECT_EQ(r.received, "ve second\n");
  // The whole space at once is allowed.
  r.filter.commit(r.filter.input_space().size());
}

}  // namespace
