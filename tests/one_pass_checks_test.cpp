// The checks that let the rule compiler refuse a table one pass cannot
// apply, run on the real table with its composed rules changed. (A table
// with a rule added is refused by the build itself: rule_check_test.cmake.)
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "one_pass_checks.hpp"

namespace {

using wendle::detail::check_new_occurrences;
using wendle::detail::each_composed_rule_used;

// Without " thist ", rule 5's "st " -> "s " can complete rule 7's " this ".
TEST(one_pass_checks, name_an_uncovered_new_occurrence) {
  const auto finding = check_new_occurrences(std::array<std::string_view, 0>{});
  ASSERT_FALSE(finding.sound);
  EXPECT_EQ(finding.first_rule, 5U);
  EXPECT_EQ(finding.first_pattern.view(), "st ");
  EXPECT_EQ(finding.second_rule, 7U);
  EXPECT_EQ(finding.second_pattern.view(), " this ");
}

TEST(one_pass_checks, refuse_an_unused_composed_rule) {
  EXPECT_FALSE(each_composed_rule_used(std::array<std::string_view, 2>{" thist ", " lady "}));
}

}  // namespace
