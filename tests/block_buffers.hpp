// Input as read, in buffers sized as the buffer contract says: `from`
// holds the input and the bytes past it that a kernel may read, `to` the
// room a kernel may write. Exactly that much, so that the address
// sanitizer sees any access beyond it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kernel_entry.hpp"
#include "wendle/wendle.hpp"

struct block_buffers {
  // `past_end`: what the bytes after the input hold, which must not
  // change the result.
  explicit block_buffers(std::string_view input, char past_end = 'x')
      : from(std::string(input) + std::string(wendle::detail::block_overrun, past_end)),
        to(wendle::detail::block_output_room(input.size()), '\0'),
        length(input.size()) {}

  // What `block` writes for the input.
  std::string rewritten(wendle::detail::block_function block) {
    return {to.data(), block(from.data(), length, to.data())};
  }

  std::string from;
  std::string to;
  std::size_t length;
};
