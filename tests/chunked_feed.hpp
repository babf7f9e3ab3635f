// The streaming translator fed one input in chunks of a given size: what
// the tests hold to the whole input's output.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "wendle/wendle.hpp"

inline std::string feed_in_chunks(std::string_view input, std::size_t chunk) {
  std::string out;
  wendle::translator filter([&out](std::string_view text) { out.append(text); });
  while (!input.empty()) {
    const std::size_t size = std::min(chunk, input.size());
    filter.feed(input.substr(0, size));
    input.remove_prefix(size);
  }
  filter.finish();
  return out;
}
