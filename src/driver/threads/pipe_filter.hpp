// A stream rewritten on threads: standard input that cannot be read at
// offsets (a pipe, a socket, a character device), cut into blocks as it
// arrives, each rewritten by one of several threads and written in order:
// the same bytes one thread writes, as soon as one thread would.
#pragma once

#include <optional>

#include "block_plan.hpp"
#include "run_end.hpp"

namespace wendle::threads {

// Rewrites the plan's input to its output on the plan's threads. Nothing,
// with nothing read or written, if the run could not start after all.
std::optional<run_end> filter_pipe(const block_plan& plan);

}  // namespace wendle::threads
