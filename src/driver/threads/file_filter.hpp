// The filter for a large regular file: several threads rewrite it at once
// and the output is written in order, the same bytes one thread writes.
#pragma once

#include <optional>

#include "run_end.hpp"

namespace wendle::file {

// Rewrites `input` to `output` on several threads, if `input` is a regular
// file with enough left to read, `output` is not a terminal, and more than
// one thread is to be used. Reads with positioned reads from where `input`
// stands, and leaves it at the end of what was read. Nothing, with
// nothing read or written, if the file is not for threads.
std::optional<run_end> filter_file(int input, int output);

}  // namespace wendle::file
