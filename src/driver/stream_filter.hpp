// The run on one thread: standard input read as a stream, whatever it is.
#pragma once

#include "standard_output.hpp"
#include "wendle/wendle.hpp"

namespace wendle::io {

// Feeds what `input` gives to `filter` until the input ends or a read
// fails, then finishes the filter, so that what was read before a read
// error is still written. Stops at once when `output`, the filter's sink,
// fails. Returns the errno value of the failed read, or 0.
int filter_stream(int input, translator& filter, const standard_output& output);

}  // namespace wendle::io
