// Every kernel on arbitrary bytes against the plain implementation: as one
// piece, as pieces separated by line feeds, and as input to be cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kernel_registry.hpp"
#include "plain_wendle.hpp"
#include "wendle/wendle.hpp"

namespace {

void require(bool holds) {
  if (!holds) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string line = input;
  plain::rewrite_line(line);
  const std::string pieces = plain::rewrite_pieces(input);
  const std::string translated = plain::translate(input);

  for (const wendle::detail::kernel_entry& kernel : wendle::detail::available_kernels()) {
    std::string text = input;
    text.resize(kernel.line(text.data(), text.size()));
    require(text == line);

    text = input;
    text.resize(kernel.pieces(text.data(), text.size()));
    require(text == pieces);

    // Exactly sized buffers with only the documented overrun, so that the
    // address sanitizer sees any access beyond it.
    std::string from = input + std::string(wendle::detail::block_overrun, '\0');
    std::string to(wendle::detail::block_output_room(input.size()), '\0');
    to.resize(kernel.block(from.data(), input.size(), to.data()));
    require(to == translated);
  }
  return 0;
}
