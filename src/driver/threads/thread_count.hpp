// How many threads rewrite a regular file.
#pragma once

#include <optional>
#include <string_view>

namespace wendle::file {

// The most threads a run uses unless told otherwise: past this many, more
// cores no longer made a file go faster.
inline constexpr unsigned default_thread_cap = 12;

// The most threads WENDLE_THREADS can ask for, which bounds memory.
inline constexpr unsigned most_threads = 64;

// The number WENDLE_THREADS holds: a whole number from 1, at most
// most_threads; nothing if it is unset or holds anything else.
std::optional<unsigned> requested_threads(const char* setting);

// WENDLE_THREADS if it holds a number, else the cores this process may
// run on (so that taskset is honoured), at most default_thread_cap.
unsigned thread_count();

}  // namespace wendle::file
