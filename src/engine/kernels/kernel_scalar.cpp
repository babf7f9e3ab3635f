// The portable kernel: looks at every position, one at a time.
#include "kernel_prelude.hpp"

#include "target_scalar_begin.hpp"

#include "generic/kernel_body.hpp"

namespace wendle::detail {

struct scalar::region {
  using scanner = one_at_a_time;
};

template struct kernel_passes<scalar::region>;

}  // namespace wendle::detail

#include "target_end.hpp"
