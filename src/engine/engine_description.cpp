// What the engine is, for programs that show it: the rule table as data,
// made from the table the engine compiles, and the kernel it chose.
#include <array>
#include <cstddef>
#include <string_view>

#include "kernel_registry.hpp"
#include "rewrite_rule.hpp"
#include "table_steps.hpp"
#include "wendle/wendle.hpp"

namespace wendle {
namespace {

static_assert(rule_count == detail::pattern_rules.size() + 1, "the public rule count is the table's");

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
