// Where a worker hands a chunk it has rewritten over to the order: a seam,
// so that a test can choose the order in which chunks are handed over,
// however fast each is rewritten. The program's own (hand_over_seam.cpp)
// hands each over at once; the test build with small chunks links
// tests/backwards_hand_over.cpp in its place.
#pragma once

#include <cstddef>

#include "chunk_order.hpp"

namespace wendle::threads {

// Hands chunk `sequence` over to `order`.
void hand_over(chunk_order& order, std::size_t sequence, const finished_chunk& chunk);

}  // namespace wendle::threads
