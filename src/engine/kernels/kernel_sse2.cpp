// The SSE2 kernel, for every x86-64 processor: 16 positions at a time.
// SSE2 has no byte shuffle to look classes up with, so each byte that can
// begin or continue a candidate pair is compared for in turn.
#include "kernel_prelude.hpp"

#include "target_sse2_begin.hpp"

#include "generic/kernel_body.hpp"

namespace wendle::detail {
namespace sse2 {

// The bytes whose class is neither empty nor every kind's, with their
// classes, and the class every other byte has.
struct classed_bytes {
  std::array<std::pair<unsigned char, std::uint8_t>, 256> bytes{};
  std::size_t count = 0;
  std::uint8_t others = 0;
};

constexpr classed_bytes classify_all(const class_tables& tables) {
  classed_bytes out;
  out.others = 0xff;
  for (unsigned byte = 0; byte < 256; ++byte) {
    out.others &= tables.of(static_cast<unsigned char>(byte));
  }
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::uint8_t bits = tables.of(static_cast<unsigned char>(byte));
    if (bits != out.others) {
      out.bytes[out.count++] = {static_cast<unsigned char>(byte), bits};
    }
  }
  return out;
}

template <const class_tables& tables>
inline constexpr classed_bytes classed = classify_all(tables);

// A classed byte's bits replace the others' where it stands.
WENDLE_ALWAYS_INLINE __m128i put_class(__m128i classes, __m128i bytes, unsigned char byte, std::uint8_t bits) {
  const __m128i equal = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(byte)));
  return _mm_or_si128(_mm_andnot_si128(equal, classes), _mm_and_si128(equal, _mm_set1_epi8(static_cast<char>(bits))));
}

// Spelled out byte by byte at compile time: as a loop, clang keeps the
// bytes in memory and loads and spreads each again on every call.
template <const class_tables& tables, std::size_t... i>
WENDLE_ALWAYS_INLINE __m128i classify(__m128i bytes, std::index_sequence<i...> /*classed*/) {
  __m128i classes = _mm_set1_epi8(static_cast<char>(classed<tables>.others));
  ((classes = put_class(classes, bytes, classed<tables>.bytes[i].first, classed<tables>.bytes[i].second)), ...);
  return classes;
}

template <const class_tables& tables>
WENDLE_ALWAYS_INLINE __m128i classify(__m128i bytes) {
  return classify<tables>(bytes, std::make_index_sequence<classed<tables>.count>{});
}

struct scanner {
  static constexpr std::size_t width = 16;
  using matcher = plain_matcher;

  WENDLE_ALWAYS_INLINE static scan_masks<std::uint32_t> scan(const char* at) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
    const __m128i shared = _mm_and_si128(_mm_and_si128(classify<first_class>(first), classify<second_class>(second)),
                                         classify<third_class>(third));
    const __m128i none = _mm_cmpeq_epi8(shared, _mm_setzero_si128());
    const __m128i line_feeds = _mm_cmpeq_epi8(first, _mm_set1_epi8('\n'));
    return {~static_cast<std::uint32_t>(_mm_movemask_epi8(none)) & 0xffffU,
            static_cast<std::uint32_t>(_mm_movemask_epi8(line_feeds))};
  }
};

struct region {
  using scanner = sse2::scanner;
};

}  // namespace sse2

template struct kernel_passes<sse2::region>;

}  // namespace wendle::detail

#include "target_end.hpp"
