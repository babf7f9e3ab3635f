// Whether standard input is rewritten on threads, and how.
#pragma once

#include <optional>
#include <variant>

#include "block_plan.hpp"
#include "chunk_plan.hpp"
#include "run_end.hpp"

namespace wendle::threads {

// A regular file is read at offsets in chunks (chunk_plan.hpp); a stream
// is read as it arrives, in blocks (block_plan.hpp).
using thread_plan = std::variant<chunk_plan, block_plan>;

// The plan for rewriting `input` to `output` on several threads, if more
// than one thread is to be used, `output` is not a terminal, `input` is a
// regular file with enough left to read from where it stands or a stream
// that is not a terminal, and there is memory for the threads; nothing,
// with nothing read, otherwise.
std::optional<thread_plan> plan_threads(int input, int output);

// Runs the plan: the file or the stream rewritten on its threads. Nothing,
// with nothing read or written, if the run could not start after all.
std::optional<run_end> run_on_threads(const thread_plan& plan);

}  // namespace wendle::threads
