// The 128-bit layer of the lanes (generic/lanes.hpp), written once over
// `primitives`, the 16-byte primitives of SSSE3, NEON or SIMD128
// (vector128_ssse3.hpp, vector128_neon.hpp, vector128_wasm.hpp): a stride
// held as the primitives' stride_vectors vectors of sixteen, the first
// positions in the first, each step made on every one of them. A condition
// is a byte of all ones where it holds; the dropped bytes are squeezed out
// of each vector by a byte shuffle from the squeeze table.
//
// The primitives that are plain byte arithmetic are written once, here
// (vector128_primitives), in the compilers' vector extensions: each
// compiler makes of them the one instruction its own intrinsics are
// written as (pcmpeqb, vceqq, i8x16.eq and the like). An instruction set's
// primitives take these for its vector type and add high_bits and
// shuffle, which have no plain arithmetic; where one is better made
// otherwise, they give their own in its place, and either_mask where the
// or of two conditions is better made otherwise than by either.
#pragma once

#ifndef WENDLE_TARGET_REGION
#error "vector128_layer.hpp is included inside a kernel's target region"
#endif

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "inlining.hpp"
#include "squeeze_orders.hpp"

namespace wendle::detail::WENDLE_TARGET_REGION {

// `held` names the instruction set's vector type, as its member `vector`:
// given as a template argument itself, an intrinsics' type such as
// __m128i would lose its attributes.
template <typename held>
struct vector128_primitives {
  using vector = typename held::vector;

  WENDLE_ALWAYS_INLINE static vector load(const void* at) {
    return __builtin_bit_cast(vector, static_cast<const bytes_anywhere*>(at)->bytes);
  }
  // NOLINTNEXTLINE(readability-non-const-parameter): the store writes through `to`
  WENDLE_ALWAYS_INLINE static void store(char* to, vector bytes) {
    reinterpret_cast<bytes_anywhere*>(to)->bytes = bytes_of(bytes);
  }
  WENDLE_ALWAYS_INLINE static vector splat(std::uint8_t byte) { return of(each_byte{} + byte); }
  // All ones where the bytes are equal, zero elsewhere.
  WENDLE_ALWAYS_INLINE static vector equal(vector a, vector b) { return of(bytes_of(a) == bytes_of(b)); }
  WENDLE_ALWAYS_INLINE static vector both(vector a, vector b) { return of(bytes_of(a) & bytes_of(b)); }
  WENDLE_ALWAYS_INLINE static vector either(vector a, vector b) { return of(bytes_of(a) | bytes_of(b)); }
  WENDLE_ALWAYS_INLINE static vector differ(vector a, vector b) { return of(bytes_of(a) ^ bytes_of(b)); }
  // The bytes of `a` where the mask `unless` (each byte 0 or 0xff) is clear.
  WENDLE_ALWAYS_INLINE static vector but_not(vector a, vector unless) { return of(bytes_of(a) & ~bytes_of(unless)); }
  // Each byte's high four bits, as a byte.
  WENDLE_ALWAYS_INLINE static vector high_halves(vector bytes) { return of(bytes_of(bytes) >> 4U); }
  WENDLE_ALWAYS_INLINE static unsigned count_ones(unsigned sixteen_bits) {
    return static_cast<unsigned>(std::popcount(sixteen_bits));
  }

 private:
  using each_byte = std::uint8_t __attribute__((vector_size(16)));
  // Sixteen bytes at any address, as the intrinsics' own unaligned loads
  // and stores read and write them. Through memcpy, g++ for aarch64 works
  // out each address into a register of its own, where the load can take
  // the offset itself, and the NEON lanes ran 1% more instructions.
  struct __attribute__((packed, may_alias)) bytes_anywhere {
    each_byte bytes;
  };

  // The compiler's own cast: std::bit_cast, a template, would take the
  // vector type as its argument.
  WENDLE_ALWAYS_INLINE static each_byte bytes_of(vector bytes) { return __builtin_bit_cast(each_byte, bytes); }
  template <typename any_bytes>
  WENDLE_ALWAYS_INLINE static vector of(any_bytes bytes) {
    return __builtin_bit_cast(vector, bytes);
  }
};

template <typename primitives>
struct vector128_layer {
  using vector = typename primitives::vector;
  static constexpr std::size_t vectors = primitives::stride_vectors;
  static_assert(vectors == 1 || vectors == 2, "a stride is one vector or two");
  static constexpr std::size_t width = 16 * vectors;
  using mask = std::conditional_t<vectors == 1, std::uint16_t, std::uint32_t>;

  struct bytes {
    // A plain array: GCC drops the vector type's attributes in std::array's
    // template argument, and warns that it does.
    vector part[vectors];  // NOLINT(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
  };
  using condition = bytes;

  WENDLE_ALWAYS_INLINE static bytes load(const char* at) { return load(at, parts{}); }
  WENDLE_ALWAYS_INLINE static condition equals(bytes text, unsigned char byte) {
    return each<primitives::equal>(text, spread(primitives::splat(byte), parts{}));
  }
  WENDLE_ALWAYS_INLINE static condition all(condition a, condition b) { return each<primitives::both>(a, b); }
  WENDLE_ALWAYS_INLINE static condition any(condition a, condition b) {
    if constexpr (requires { primitives::either_mask(a.part[0], b.part[0]); }) {
      return each<primitives::either_mask>(a, b);
    } else {
      return each<primitives::either>(a, b);
    }
  }
  WENDLE_ALWAYS_INLINE static condition but_not(condition a, condition b) {
    return each<primitives::but_not>(a, b);
  }
  WENDLE_ALWAYS_INLINE static mask positions(condition holds) { return high_bits(holds, parts{}); }

  WENDLE_ALWAYS_INLINE static bytes change_where(condition taken, const std::array<std::uint8_t, 16>& by_low_bits,
                                                 bytes text) {
    return all(taken, look_up(primitives::load(by_low_bits.data()), text));
  }
  WENDLE_ALWAYS_INLINE static bytes merge(bytes a, bytes b) { return each<primitives::either>(a, b); }
  WENDLE_ALWAYS_INLINE static bytes apply(bytes text, bytes changes) { return each<primitives::differ>(text, changes); }

  WENDLE_ALWAYS_INLINE static char* write(bytes out, mask dropped, char* to, const squeeze_order_table& orders) {
    return write(out, dropped, to, orders, parts{});
  }

  // table[byte & 15] for each byte.
  WENDLE_ALWAYS_INLINE static bytes look_up(vector table, bytes index) { return look_up(table, index, parts{}); }
  // Each byte's high four bits, as a byte.
  WENDLE_ALWAYS_INLINE static bytes high_halves(bytes text) { return high_halves(text, parts{}); }

 private:
  using parts = std::make_index_sequence<vectors>;
  using operation = vector (*)(vector, vector);

  template <operation on, std::size_t... i>
  WENDLE_ALWAYS_INLINE static bytes each(bytes a, bytes b, std::index_sequence<i...> /*parts*/) {
    return {{on(a.part[i], b.part[i])...}};
  }
  template <operation on>
  WENDLE_ALWAYS_INLINE static bytes each(bytes a, bytes b) {
    return each<on>(a, b, parts{});
  }

  template <std::size_t... i>
  WENDLE_ALWAYS_INLINE static bytes spread(vector every, std::index_sequence<i...> /*parts*/) {
    return {{(static_cast<void>(i), every)...}};
  }

  template <std::size_t... i>
  WENDLE_ALWAYS_INLINE static bytes load(const char* at, std::index_sequence<i...> /*parts*/) {
    return {{primitives::load(at + 16 * i)...}};
  }

  // The primitives' high_bits takes every vector of the stride at once.
  template <std::size_t... i>
  WENDLE_ALWAYS_INLINE static mask high_bits(bytes holds, std::index_sequence<i...> /*parts*/) {
    return primitives::high_bits(holds.part[i]...);
  }

  // The shuffle gives zero for an index whose high bit is set, or past
  // 15: the high half is cleared first.
  template <std::size_t... i>
  WENDLE_ALWAYS_INLINE static bytes look_up(vector table, bytes index, std::index_sequence<i...> /*parts*/) {
    const vector low_half = primitives::splat(0x0f);
    return {{primitives::shuffle(table, primitives::both(index.part[i], low_half))...}};
  }

  template <std::size_t... i>
  WENDLE_ALWAYS_INLINE static bytes high_halves(bytes text, std::index_sequence<i...> /*parts*/) {
    return {{primitives::high_halves(text.part[i])...}};
  }

  template <std::size_t... i>
  WENDLE_ALWAYS_INLINE static char* write(bytes out, mask dropped, char* to, const squeeze_order_table& orders,
                                          std::index_sequence<i...> /*parts*/) {
    ((to = squeeze(out.part[i], (unsigned{dropped} >> (16U * i)) & 0xffffU, to, orders)), ...);
    return to;
  }

  // Writes the 16 bytes of `bytes` but those set in `dropped` at `to`,
  // and up to 16 bytes more past them.
  WENDLE_ALWAYS_INLINE static char* squeeze(vector bytes, unsigned dropped, char* to,
                                            const squeeze_order_table& orders) {
    primitives::store(to, primitives::shuffle(bytes, primitives::load(orders[dropped].from.data())));
    return to + 16 - primitives::count_ones(dropped);
  }
};

}  // namespace wendle::detail::WENDLE_TARGET_REGION
