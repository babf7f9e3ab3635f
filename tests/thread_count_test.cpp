// What WENDLE_THREADS may hold: a whole number from 1; anything else
// leaves the choice to the cores the process may run on.
#include <gtest/gtest.h>

#include <optional>

#include "thread_count.hpp"

namespace {

using wendle::file::most_threads;
using wendle::file::requested_threads;

TEST(requested_threads, reads_a_whole_number_and_nothing_else) {
  struct setting_case {
    const char* setting;
    std::optional<unsigned> threads;
  };
  const setting_case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"1", 1U},
      {"4", 4U},
      {"0", std::nullopt},
      {"-2", std::nullopt},
      {"3x", std::nullopt},
      {" 2", std::nullopt},
      {"2.5", std::nullopt},
      {"64", most_threads},
      {"65", most_threads},
      {"99999999999999999999", most_threads},
  };
  for (const setting_case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    EXPECT_EQ(requested_threads(c.setting), c.threads);
  }
}

}  // namespace
