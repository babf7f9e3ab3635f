// Reading a stream that may have nothing to give for a long time, such as
// a pipe whose writer is idle, in a way that another thread can cut short.
#pragma once

#include <span>

#include "descriptor.hpp"

namespace wendle::io {

// What a read gave; nothing was read if it was `woken` first.
struct wakeable_read_result {
  read_result got;
  bool woken = false;
};

// Waits until `fd` has input, its end or an error to give, or until
// `wake` can be read, whichever comes first; then reads what `fd` has. A
// wait or read cut short by a signal, and a read that would block after
// all, wait again. With `waiting`, `fd` is known to have input: it is read
// at once, and waited on only if it would block after all.
wakeable_read_result read_unless_woken(int fd, int wake, std::span<char> buffer, bool waiting);

// Whether `fd` has input to give at once; its end, or an error, is none.
bool input_waiting(int fd);

}  // namespace wendle::io
