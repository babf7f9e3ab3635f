// Every kernel on arbitrary bytes against the plain implementation: as one
// piece, as pieces separated by line feeds, and as input to be cut, on
// every block pass; and the entry points, which take the bytes as the
// start of a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "block_buffers.hpp"
#include "block_engines.hpp"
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

  using plain::place;
  std::string line = input;
  plain::rewrite_line(line, place::after_start);
  const std::string pieces = plain::rewrite_pieces(input, place::after_start);
  const std::string translated = plain::translate(input, place::after_start);

  for (const wendle::detail::kernel_entry& kernel : wendle::detail::available_kernels()) {
    std::string text = input;
    text.resize(kernel.line(text.data(), text.size()));
    require(text == line);

    text = input;
    text.resize(kernel.pieces(text.data(), text.size()));
    require(text == pieces);
  }
  // Zeros past the input: a kernel that read them as input would be seen.
  for (const block_engine& engine : block_engines()) {
    if (engine.kernel->runs_here()) {
      require(block_buffers(input, '\0').rewritten(engine.block) == translated);
    }
  }

  std::string expected = input;
  plain::rewrite_line(expected);
  std::string text = input;
  text.resize(wendle::rewrite_line(text.data(), text.size()));
  require(text == expected);

  text = input;
  text.resize(wendle::rewrite_pieces(text.data(), text.size()));
  require(text == plain::rewrite_pieces(input));
  return 0;
}
