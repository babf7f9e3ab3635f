// English prose for the real-text tests: the corpus at WENDLE_CORPUS. A
// developer's checkout may lack it, and the tests that need it are
// skipped with the reason; a CI run (CI set) that passed without it would
// be passing on made-up text alone, so there they fail. A build that has
// no corpus by design, such as a package build, says so with an empty
// WENDLE_CORPUS, and its tests are skipped even in CI.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

class corpus_test : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string_view(WENDLE_CORPUS).empty()) {
      GTEST_SKIP() << "this build has no corpus (WENDLE_CORPUS is empty)";
    }
    if (corpus().empty()) {
      if (std::getenv("CI") != nullptr) {
        FAIL() << "no corpus at " << WENDLE_CORPUS;
      }
      GTEST_SKIP() << "no corpus at " << WENDLE_CORPUS;
    }
  }

  // Read once for all the tests; empty when there is no corpus.
  static const std::string& corpus() {
    static const std::string text = [] {
      std::ifstream file(WENDLE_CORPUS, std::ios::binary);
      return file ? std::string{std::istreambuf_iterator<char>(file), {}} : std::string();
    }();
    return text;
  }
};
