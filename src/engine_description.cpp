// What the engine is, for programs that show it: the rule table as data,
// made from the table the engine compiles, the kernel it chose, and the
// public bound on the output's size, held here to the kernels' own rule.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "kernel.hpp"
#include "rewrite_rule.hpp"
#include "table_steps.hpp"
#include "wendle/wendle.hpp"

namespace wendle {
namespace {

static_assert(rule_count == detail::pattern_rules.size() + 1, "the public rule count is the table's");

// The room a block's rewriting needs is the public bound and the kernels'
// overrun: the two say the same about the output.
constexpr std::array<std::size_t, 6> checked_lengths{0, 1, detail::shortest_cut_piece - 1, detail::shortest_cut_piece,
                                                     std::size_t{1} << 16, std::size_t{1} << 30};
static_assert(std::ranges::all_of(checked_lengths,
                                  [](std::size_t length) {
                                    return detail::block_output_room(length) ==
                                           translated_size_limit(length) + detail::block_overrun;
                                  }),
              "translated_size_limit and block_output_room disagree");

// Each pattern rule's one edit applied to the pattern itself.
constexpr auto replacements = [] {
  std::array<detail::short_text, detail::pattern_rules.size()> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts.at(i) = detail::short_text(detail::pattern_rules.at(i).pattern);
    detail::apply_edit(texts.at(i), detail::pattern_rules.at(i), 0);
  }
  return texts;
}();

constexpr std::array<char, 1> leading_h{detail::leading_h};
constexpr std::array<char, 1> leading_h_replacement{detail::leading_h_replacement};

constexpr auto table = [] {
  std::array<rule, rule_count> all{};
  all.at(0) = {rule::place::piece_start, {leading_h.data(), leading_h.size()},
               {leading_h_replacement.data(), leading_h_replacement.size()}};
  for (std::size_t i = 0; i < detail::pattern_rules.size(); ++i) {
    all.at(i + 1) = {rule::place::anywhere, detail::pattern_rules.at(i).pattern, replacements.at(i).view()};
  }
  return all;
}();

}  // namespace

const std::array<rule, rule_count>& rules() noexcept { return table; }

std::string_view kernel_name() noexcept { return detail::chosen_kernel().name; }

}  // namespace wendle
