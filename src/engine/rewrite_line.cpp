// The engine's entry points, on the kernel chosen for this processor.
#include "kernel_registry.hpp"
#include "wendle/wendle.hpp"

namespace wendle {

std::size_t rewrite_line(char* piece, std::size_t length) noexcept {
  return detail::chosen_kernel().line(piece, length);
}

std::size_t rewrite_pieces(char* text, std::size_t length) noexcept {
  return detail::chosen_kernel().pieces(text, length);
}

}  // namespace wendle
