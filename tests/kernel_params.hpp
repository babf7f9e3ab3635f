// Tests run once for each kernel of the build, as a test of its own that
// names the kernel, and skipped, with the reason, where this processor
// cannot run it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "block_engines.hpp"
#include "kernel_entry.hpp"
#include "kernel_registry.hpp"

namespace wendle::detail {

inline void PrintTo(const kernel_entry& kernel, std::ostream* os) { *os << kernel.name; }

}  // namespace wendle::detail

inline void PrintTo(const block_engine& engine, std::ostream* os) { *os << engine.name; }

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

// The name of a test of a kernel (or block engine) on a case of a table:
// the kernel's name and the case's place in the table, as `avx2_12`. A
// name that spelled the case out would make every line of ctest's output
// as wide as the longest case; a failing test prints its case. The
// parameters are testing::Combine(kernels, cases), which goes through the
// whole table for each kernel in turn: the index, modulo the table's
// size, is the case's place.
class kernel_and_case_name {
 public:
  explicit kernel_and_case_name(std::size_t cases) : cases_(cases) {}

  template <typename kernel, typename test_case>
  std::string operator()(const testing::TestParamInfo<std::tuple<kernel, test_case>>& info) const {
    return name_of(std::get<0>(info.param)) + "_" + std::to_string(info.index % cases_);
  }

 private:
  static std::string name_of(const wendle::detail::kernel_entry& entry) { return std::string(entry.name); }
  static std::string name_of(const block_engine& engine) { return engine.name; }

  std::size_t cases_;
};
