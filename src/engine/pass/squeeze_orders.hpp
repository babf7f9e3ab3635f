// The shuffles that squeeze dropped bytes out of sixteen: for each set of
// dropped positions, the positions of the kept bytes in order. One byte
// shuffle by its entry, and one store, write what is kept of sixteen
// bytes. At 1 MiB the table is too big to build at compile time; it is
// built from two small ones the first time it is asked for, on the heap
// rather than in static storage, which the program needs before it can
// start, and so before it can say that memory is short.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "squeeze_orders.hpp is included before a kernel's target region opens (kernel_prelude.hpp)"
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace wendle::detail {

// The places past the kept bytes hold 0x80, which a byte shuffle turns
// into zero; whoever stores the sixteen overwrites them next.
struct alignas(16) squeeze_order {
  std::array<std::uint8_t, 16> from;
};

inline constexpr std::size_t squeeze_order_count = std::size_t{1} << 16;

// For each set of dropped positions among eight, the kept ones' positions
// plus `first`, then 0x80. A function rather than a variable template:
// g++ 12 gives a variable template's instantiations default visibility
// whatever the build asks, and a shared object with the engine linked in
// would export them.
template <std::uint8_t first>
constexpr std::array<std::array<std::uint8_t, 8>, 256> kept_of_eight() {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (unsigned dropped = 0; dropped < 256; ++dropped) {
    table[dropped].fill(0x80);
    unsigned kept = 0;
    for (unsigned at = 0; at < 8; ++at) {
      if ((dropped >> at & 1U) == 0) {
        table[dropped][kept++] = static_cast<std::uint8_t>(first + at);
      }
    }
  }
  return table;
}

class squeeze_order_table {
 public:
  // Each entry is the first eight's kept positions, then the second
  // eight's right after them: a few moves each, no branch.
  squeeze_order_table() {  // NOLINT(cppcoreguidelines-pro-type-member-init): every entry is filled below
    static constexpr auto low_kept = kept_of_eight<0>();
    static constexpr auto high_kept = kept_of_eight<8>();
    for (unsigned high = 0; high < 256; ++high) {
      for (unsigned low = 0; low < 256; ++low) {
        std::array<std::uint8_t, 16>& from = orders_[high << 8U | low].from;
        from.fill(0x80);
        std::copy_n(low_kept[low].begin(), 8, from.begin());
        const auto kept = static_cast<std::size_t>(8 - std::popcount(low));
        std::copy_n(high_kept[high].begin(), 8, from.begin() + static_cast<std::ptrdiff_t>(kept));
      }
    }
  }

  [[nodiscard]] const squeeze_order& operator[](unsigned dropped) const { return orders_[dropped]; }

 private:
  std::array<squeeze_order, squeeze_order_count> orders_;
};

// Built once, by whichever thread asks first. Null, for the rest of the
// run, if there was no memory for it then: the lanes' callers fall back on
// a pass that needs no table.
inline const squeeze_order_table* squeeze_orders() {
  static const std::unique_ptr<const squeeze_order_table> table = []() -> std::unique_ptr<const squeeze_order_table> {
    try {
      return std::make_unique<const squeeze_order_table>();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }();
  return table.get();
}

}  // namespace wendle::detail
