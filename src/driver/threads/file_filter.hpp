// The filter for a large regular file: several threads rewrite it at once
// and the output is written in order, the same bytes one thread writes.
#pragma once

#include <optional>

#include "chunk_plan.hpp"
#include "run_end.hpp"

namespace wendle::threads {

// Rewrites the plan's input to its output on the plan's threads. Reads
// with positioned reads from where the input stands, and leaves it at the
// end of what was read. Nothing, with nothing read or written, if the
// memory for the run could not be had after all.
std::optional<run_end> filter_file(const chunk_plan& plan);

}  // namespace wendle::threads
