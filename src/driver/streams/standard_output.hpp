// Standard output as the translator's sink.
#pragma once

#include <string_view>

namespace wendle::io {

// A terminal is written a line at a time, so that each line shows as soon
// as it is rewritten; anything else gets the rewritten text in the large
// blocks the translator hands out. After the first failure nothing more is
// written.
class standard_output {
 public:
  explicit standard_output(bool by_line) : by_line_(by_line) {}

  void write(std::string_view text);

  // The errno value of the failed write, or 0.
  [[nodiscard]] int error() const { return error_; }

 private:
  bool by_line_;
  int error_ = 0;
};

}  // namespace wendle::io
