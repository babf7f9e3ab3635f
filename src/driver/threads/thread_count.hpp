// How many threads rewrite a regular file or a stream.
#pragma once

#include <optional>

namespace wendle::threads {

// The most threads a run uses unless told otherwise: past this many, more
// cores no longer made a file go faster.
inline constexpr unsigned default_thread_cap = 12;

// The most threads WENDLE_THREADS can ask for, which bounds memory.
inline constexpr unsigned most_threads = 64;

// The count WENDLE_THREADS sets: a decimal number from 1 to most_threads,
// written plainly (digits only, no sign, no leading zero, no space), or
// nothing when it is unset or holds anything else. A setting that is not
// taken is ignored as a whole rather than read in part: "65" asks for
// more than a run may use, and " 4" or "04" may be a typing slip. Either
// way a file's count is still bounded by what the file can use
// (chunk_plan.cpp), and a stream starts its threads only as its input
// comes faster than those running take it (block_claims.hpp).
std::optional<unsigned> requested_threads(const char* setting);

// WENDLE_THREADS if it sets a count, else the cores this process may run
// on (so that taskset is honoured), at most default_thread_cap.
unsigned thread_count();

}  // namespace wendle::threads
