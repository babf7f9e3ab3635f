// Moving bytes in pieces of a size fixed at compile time, which the
// compiler turns into a few loads and stores, for the short stretches
// between edits.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "byte_moves.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <array>
#include <cstddef>
#include <cstring>

#include "inlining.hpp"
#include "wendle/wendle.hpp"

namespace wendle::detail {

// Copies `size` bytes, all read before any is written, so that `to` and
// `from` may overlap.
template <std::size_t size>
WENDLE_ALWAYS_INLINE void copy_fixed(char* to, const char* from) {
  std::array<char, size> bytes;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
  std::memcpy(bytes.data(), from, size);
  std::memcpy(to, bytes.data(), size);
}

// Moves `count` bytes, from `size` to twice that, as two copies of `size`
// that may overlap, both read before either is written.
template <std::size_t size>
WENDLE_ALWAYS_INLINE void move_as_two(char* to, const char* from, std::size_t count) {
  std::array<char, 2 * size> both;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
  std::memcpy(both.data(), from, size);
  std::memcpy(both.data() + size, from + count - size, size);
  std::memcpy(to, both.data(), size);
  std::memcpy(to + count - size, both.data() + size, size);
}

// Moves `count` bytes to a place no later than where they are. Each
// sixteen bytes are read before anything is written over them.
WENDLE_ALWAYS_INLINE void move_down(char* to, const char* from, std::size_t count) {
  constexpr std::size_t step = 16;
  if (count > step) {
    std::array<char, step> last;  // NOLINT(cppcoreguidelines-pro-type-member-init): filled at once
    std::memcpy(last.data(), from + count - step, step);
    for (std::size_t done = 0; done + step < count; done += step) {
      copy_fixed<step>(to + done, from + done);
    }
    std::memcpy(to + count - step, last.data(), step);
  } else if (count >= 8) {
    move_as_two<8>(to, from, count);
  } else if (count >= 4) {
    move_as_two<4>(to, from, count);
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      to[i] = from[i];
    }
  }
}

// Copies `count` bytes between separate buffers 64 at a time, reading and
// writing up to 63 bytes past the end, which the buffer contract allows:
// the same few moves for the short stretches between edits, whatever
// their length.
inline constexpr std::size_t copy_overrun = block_overrun;

WENDLE_ALWAYS_INLINE void copy_over(char* to, const char* from, std::size_t count) {
  copy_fixed<copy_overrun>(to, from);
  for (std::size_t done = copy_overrun; done < count; done += copy_overrun) {
    copy_fixed<copy_overrun>(to + done, from + done);
  }
}

}  // namespace wendle::detail
