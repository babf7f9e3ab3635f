/*
 * Cuts text into pieces for write_all and keeps the first errno, which ends the loop.
 */
#include "standard_output.hpp"

#include <unistd.h>

#include <cstddef>

#include "descriptor.hpp"

namespace wendle::io {

void standard_output::write(std::string_view text) {
  while (error_ == 0 && !text.empty()) {
    std::size_t length = text.size();
    if (by_line_) {
      // "ab\ncd" goes out as "ab\n", then "cd": a tail without a line feed isn't held back.
      if (const std::size_t line_feed = text.find('\n'); line_feed != std::string_view::npos) {
        length = line_feed + 1;
      }
    }
    error_ = write_all(STDOUT_FILENO, text.substr(0, length));
    text.remove_prefix(length);
  }
}

}  // namespace wendle::io
