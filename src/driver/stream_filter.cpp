/*
 * Reads straight into the translator's own input space and commits each count before reading
 * again.
 */
#include "stream_filter.hpp"

#include "descriptor.hpp"

namespace wendle::io {

int filter_stream(int input, translator& filter, const standard_output& output) {
  read_result got;
  while ((got = read_some(input, filter.input_space())).error == 0 && got.count > 0) {
    filter.commit(got.count);
    if (output.error() != 0) {
      // Not a read error: the caller asks `output` for its own.
      return 0;
    }
  }
  filter.finish();
  return got.error;
}

}  // namespace wendle::io
