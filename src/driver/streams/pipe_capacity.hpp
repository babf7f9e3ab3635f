// The room a pipe has for bytes written and not yet read.
#pragma once

#include <cstddef>

namespace wendle::io {

// The room the program gives a pipe on either end, where it has less:
// 1 MiB, the most an unprivileged process may give on Linux unless the
// system says otherwise. A pipe whose writer and reader take turns at
// 64 KiB, the system's default, has them wait on each other at every
// turn; with room for several of the translator's blocks, each can run
// on while the other is busy.
inline constexpr std::size_t pipe_room = std::size_t{1} << 20;

// Gives the pipe `fd` room for `bytes`, if it has less and the system lets
// it have that much; anything but a pipe, and a pipe the system keeps as
// it is, is left alone.
void grow_pipe(int fd, std::size_t bytes);

}  // namespace wendle::io
