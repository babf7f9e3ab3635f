/*
 * Forwards a finished chunk to the order on the calling thread, keeping no state between calls.
 */
#include "hand_over_seam.hpp"

namespace wendle::threads {

void hand_over(chunk_order& order, std::size_t sequence, const finished_chunk& chunk) {
  order.hand_over(sequence, chunk);
}

}  // namespace wendle::threads
