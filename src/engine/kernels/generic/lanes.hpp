// The block pass's lanes, written once over an instruction set's layer
// (avx2_layer.hpp, vector128_layer.hpp): every position of a stride of
// `width` worked out at once, from the window around it, by the rules as
// lane_rules.hpp works them out; the changes the groups taken make looked
// up by change_lookups.hpp and made in the text; the bytes they drop
// squeezed out as the stride is written. Besides what lane_rules.hpp asks
// of it, a layer gives:
//   width, and mask, an unsigned with a bit for each position;
//   bytes: a stride's bytes, what load gives (`condition` may be the same);
//   positions(condition): a mask of where it holds;
//   change_where(condition, by_low_bits, text): the change a lookup makes
//     at each position where the condition holds, looked up by the low
//     four bits of the text there, and zero elsewhere;
//   merge(a, b): both changes; apply(text, changes): the text changed;
//   write(bytes, dropped, to, orders): the bytes but those set in
//     `dropped` written at `to`, squeezed by the table (squeeze_orders.hpp),
//     with up to `width` bytes of overrun; returns where they end.
#pragma once

#ifndef WENDLE_TARGET_REGION
#error "generic/lanes.hpp is included inside a kernel's target region"
#endif

#include <cstddef>
#include <utility>

#include "change_lookups.hpp"
#include "effect_groups.hpp"
#include "generic/lane_rules.hpp"
#include "inlining.hpp"
#include "squeeze_orders.hpp"

namespace wendle::detail::WENDLE_TARGET_REGION {

template <typename layer>
struct merged_changes {
  WENDLE_ALWAYS_INLINE static typename layer::bytes of(typename layer::bytes a, typename layer::bytes b) {
    return layer::merge(a, b);
  }
};

// What the lookup's groups change, where any of them is taken.
template <typename layer, std::size_t lookup>
WENDLE_ALWAYS_INLINE typename layer::bytes lookup_change(const char* window, typename layer::bytes text) {
  constexpr const change_lookup& changes = change_lookups.lookups[lookup];
  return layer::change_where(where_taken<layer, changes.groups>(window), changes.by_low_bits, text);
}

// The changes of every lookup, merged before they are made in the text, so
// that a change two lookups both make at a byte is made once.
template <typename layer, std::size_t... lookup>
WENDLE_ALWAYS_INLINE typename layer::bytes changes(const char* window, typename layer::bytes text,
                                                   std::index_sequence<lookup...> /*lookups*/) {
  return fold<merged_changes<layer>>(lookup_change<layer, lookup>(window, text)...);
}

template <typename layer>
class lanes {
 public:
  static constexpr std::size_t width = layer::width;
  using mask = typename layer::mask;

  explicit lanes(const squeeze_order_table& orders) : orders_(orders) {}

  struct stride {
    typename layer::bytes out;
    mask drops;
    mask line_feeds;
  };

  WENDLE_ALWAYS_INLINE static stride work_out(const char* at, mask dropped) {
    const typename layer::bytes text = layer::load(at);
    return {layer::apply(text, changes<layer>(at, text, std::make_index_sequence<change_lookups.count>{})),
            static_cast<mask>(layer::positions(where_taken<layer, dropping_groups>(at)) | dropped),
            layer::positions(layer::equals(text, '\n'))};
  }

  WENDLE_ALWAYS_INLINE char* write(const stride& done, char* to) const {
    return layer::write(done.out, done.drops, to, orders_);
  }

 private:
  const squeeze_order_table& orders_;
};

}  // namespace wendle::detail::WENDLE_TARGET_REGION
