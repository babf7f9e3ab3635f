// What WENDLE_THREADS may hold: a whole number from 1; anything else
// leaves the choice to the cores the process may run on.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "thread_count.hpp"

namespace {

using wendle::file::most_threads;
using wendle::file::requested_threads;

TEST(requested_threads, reads_a_whole_number_and_nothing_else) {
  struct setting_case {
    const char* setting = nullptr;
    std::optional<unsigned> threads;
  };
  const std::array cases = {
      setting_case{nullptr, std::nullopt},
      setting_case{"", std::nullopt},
      setting_case{"1", 1U},
      setting_case{"4", 4U},
      setting_case{"0", std::nullopt},
      setting_case{"-2", std::nullopt},
      setting_case{"3x", std::nullopt},
      setting_case{" 2", std::nullopt},
      setting_case{"2.5", std::nullopt},
      setting_case{"64", most_threads},
      setting_case{"65", most_threads},
      setting_case{"99999999999999999999", most_threads},
  };
  for (const setting_case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    EXPECT_EQ(requested_threads(c.setting), c.threads);
  }
}

}  // namespace
