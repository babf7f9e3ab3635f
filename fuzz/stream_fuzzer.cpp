// The whole filter fed one input in chunks of arbitrary sizes, against the
// same input in one piece and against the plain implementation: the output
// must not depend on how the input arrives.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plain_wendle.hpp"
#include "wendle/wendle.hpp"

namespace {

void require(bool holds) {
  if (!holds) {
    std::abort();
  }
}

// Chunk sizes that reads may deliver: single bytes, cuts at and around the
// longest piece, sizes around the translator's buffer, and everything at
// once.
constexpr std::array<std::size_t, 12> chunk_sizes = {1, 2, 3, 197, 198, 199, 396, 4096, 65535, 65536, 65537,
                                                     std::size_t{1} << 20};

// How many times the input is repeated: enough, at times, for a small
// input to cross the translator's 64 KiB blocks.
constexpr std::array<std::size_t, 4> repeats = {1, 2, 16, 128};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte gives the schedule's length and the repeats; the
  // schedule's bytes choose the chunk sizes, one byte a chunk, in turn.
  const unsigned head = size == 0 ? 0U : data[0];
  const std::size_t schedule_length = size == 0 ? 0 : std::min<std::size_t>(head % 8, size - 1);
  const std::string_view schedule(reinterpret_cast<const char*>(data) + 1, schedule_length);
  const std::string_view once(reinterpret_cast<const char*>(data) + 1 + schedule_length,
                              size - std::min(size, 1 + schedule_length));
  std::string repeated;
  for (std::size_t i = 0; i < repeats[(head >> 3U) % repeats.size()]; ++i) {
    repeated += once;
  }
  const std::string_view input = repeated;

  std::string chunked;
  wendle::translator filter([&chunked](std::string_view out) { chunked.append(out); });
  std::string_view rest = input;
  for (std::size_t turn = 0; !rest.empty(); ++turn) {
    const auto pick = schedule.empty() ? 0U : static_cast<unsigned char>(schedule[turn % schedule.size()]);
    const std::size_t chunk = std::min(rest.size(), chunk_sizes[pick % chunk_sizes.size()]);
    if (pick & 0x80U) {
      // Through the space the translator lends, as the program reads.
      const std::size_t taken = std::min(chunk, filter.input_space().size());
      std::copy_n(rest.data(), taken, filter.input_space().data());
      filter.commit(taken);
      rest.remove_prefix(taken);
    } else {
      filter.feed(rest.substr(0, chunk));
      rest.remove_prefix(chunk);
    }
  }
  filter.finish();

  require(chunked == wendle::translate(input));
  // The plain implementation is slow on the repeated inputs; the engine
  // fuzzer holds the engine to it on everything else.
  if (input.size() == once.size()) {
    require(chunked == plain::translate(input));
  }
  return 0;
}
