// Whether the heap can give a run on threads its memory.
#pragma once

#include <cstddef>

namespace wendle::threads {

// Whether `bytes` can be had from the heap now; what is asked for is given
// back at once.
bool memory_for(std::size_t bytes);

}  // namespace wendle::threads
