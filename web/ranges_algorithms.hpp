// Emscripten 3.1.6 ships libc++ 13, which has std::ranges but not yet its
// algorithms. The engine checks its tables at compile time with a few of
// them; this gives those few, as the standard defines them for a range and
// a predicate, to a build with that library. The build includes this
// before every engine source.
#pragma once

#include <algorithm>
#include <ranges>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std::ranges {

template <input_range R, class Predicate>
constexpr bool all_of(R&& range, Predicate predicate) {
  return std::all_of(ranges::begin(range), ranges::end(range), predicate);
}

template <input_range R, class Predicate>
constexpr bool any_of(R&& range, Predicate predicate) {
  return std::any_of(ranges::begin(range), ranges::end(range), predicate);
}

template <input_range R, class Predicate>
constexpr bool none_of(R&& range, Predicate predicate) {
  return std::none_of(ranges::begin(range), ranges::end(range), predicate);
}

}  // namespace std::ranges
#endif
