// Whether a file is rewritten on threads, and how.
#pragma once

#include <optional>

#include "chunk_plan.hpp"

namespace wendle::file {

// The plan for rewriting `input` to `output` on several threads, if
// `input` is a regular file with enough left to read from where it
// stands, `output` is not a terminal, more than one thread is to be used
// and there is memory for them; nothing, with nothing read, otherwise.
std::optional<chunk_plan> plan_threads(int input, int output);

}  // namespace wendle::file
