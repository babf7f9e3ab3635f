// Tests run once for each kernel of the build, as a test of its own that
// names the kernel, and skipped, with the reason, where this processor
// cannot run it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "block_engines.hpp"
#include "kernel_entry.hpp"
#include "kernel_registry.hpp"

namespace wendle::detail {

inline void PrintTo(const kernel_entry& kernel, std::ostream* os) { *os << kernel.name; }

}  // namespace wendle::detail

inline void PrintTo(const block_engine& engine, std::ostream* os) { *os << engine.name; }

inline std::string test_name_part(std::string_view text) {
  std::string name(text);
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      c = '_';
    }
  }
  return name;
}

// The fixture: GetParam() is the kernel (or block engine), or the kernel
// and a case.
template <typename param>
class per_kernel : public testing::TestWithParam<param> {
 protected:
  void SetUp() override {
    const wendle::detail::kernel_entry& runs = kernel_of(this->GetParam());
    if (!runs.runs_here()) {
      GTEST_SKIP() << "this processor cannot run the " << runs.name << " kernel, which needs " << runs.needs;
    }
  }

 protected:
  static const wendle::detail::kernel_entry& kernel_of(const wendle::detail::kernel_entry& kernel) { return kernel; }
  static const wendle::detail::kernel_entry& kernel_of(const block_engine& engine) { return *engine.kernel; }
  template <typename first, typename second>
  static const wendle::detail::kernel_entry& kernel_of(const std::tuple<first, second>& both) {
    return kernel_of(std::get<0>(both));
  }
};

// A test of the library's own entry points and the translator, which run
// the chosen kernel: for the test, the engine runs the kernel given, and
// after it the one it ran before.
template <typename param>
class engine_on_kernel : public per_kernel<param> {
 protected:
  void SetUp() override {
    per_kernel<param>::SetUp();
    if (!testing::Test::IsSkipped()) {
      before_ = &wendle::detail::chosen_kernel();
      wendle::detail::use_kernel(per_kernel<param>::kernel_of(this->GetParam()));
    }
  }

  void TearDown() override {
    if (before_ != nullptr) {
      wendle::detail::use_kernel(*before_);
    }
  }

 private:
  const wendle::detail::kernel_entry* before_ = nullptr;
};

inline std::string kernel_test_name(const testing::TestParamInfo<wendle::detail::kernel_entry>& info) {
  return std::string(info.param.name);
}

inline std::string block_engine_test_name(const testing::TestParamInfo<block_engine>& info) {
  return info.param.name;
}
