// What WENDLE_THREADS may hold: a decimal number from 1 to 64, written
// plainly; anything else is ignored as a whole, leaving the choice to the
// cores the process may run on.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "thread_count.hpp"

namespace {

using wendle::threads::requested_threads;

TEST(requested_threads, only_a_plain_number_from_1_to_64) {
  struct setting_case {
    const char* setting = nullptr;
    std::optional<unsigned> threads;
  };
  const std::array cases = {
      // in range
      setting_case{"1", 1U},
      setting_case{"4", 4U},
      setting_case{"10", 10U},
      setting_case{"64", 64U},
      // too large: not cut down to the largest, ignored
      setting_case{"65", std::nullopt},
      setting_case{"100", std::nullopt},
      setting_case{"99999", std::nullopt},
      setting_case{"99999999999999999999", std::nullopt},
      // zero and negative
      setting_case{"0", std::nullopt},
      setting_case{"-1", std::nullopt},
      setting_case{"-0", std::nullopt},
      // junk, whole or after a number
      setting_case{"abc", std::nullopt},
      setting_case{"3x", std::nullopt},
      setting_case{"2.5", std::nullopt},
      setting_case{"0x10", std::nullopt},
      // spaces around
      setting_case{" 4", std::nullopt},
      setting_case{"4 ", std::nullopt},
      setting_case{"4\n", std::nullopt},
      // a leading zero
      setting_case{"04", std::nullopt},
      setting_case{"00", std::nullopt},
      // a plus sign
      setting_case{"+4", std::nullopt},
      // empty, and unset
      setting_case{"", std::nullopt},
      setting_case{nullptr, std::nullopt},
  };
  for (const setting_case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    EXPECT_EQ(requested_threads(c.setting), c.threads);
  }
}

}  // namespace
