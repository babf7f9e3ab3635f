// The engine's entry points, on the kernel chosen for this processor. The
// text each is given is the start of a text, so a byte-order mark it
// begins with moves the leading H past it.
#include <string_view>

#include "byte_order_mark.hpp"
#include "kernel_registry.hpp"
#include "wendle/wendle.hpp"

namespace wendle {

std::size_t rewrite_line(char* piece, std::size_t length) noexcept {
  const bool h_after_mark = detail::has_h_after_mark({piece, length});
  const std::size_t rewritten = detail::chosen_kernel().line(piece, length);
  if (h_after_mark) {
    detail::apply_h_after_mark(piece);
  }
  return rewritten;
}

std::size_t rewrite_pieces(char* text, std::size_t length) noexcept {
  const bool h_after_mark = detail::has_h_after_mark({text, length});
  const std::size_t rewritten = detail::chosen_kernel().pieces(text, length);
  if (h_after_mark) {
    detail::apply_h_after_mark(text);
  }
  return rewritten;
}

}  // namespace wendle
