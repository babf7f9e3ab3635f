// The hand-over seam (src/driver/threads/hand_over_seam.hpp) as the build
// with small chunks has it: the first chunks are handed over in the
// opposite order of their own, however fast each is rewritten. Chunks 0 to
// N - 1 are kept back here, without holding up the threads that hand them
// over; once all of them and chunk N have been handed over, they go on to
// the order from N - 1 down to 0, from the thread that completed them. So
// every one of them but the first is handed over before its turn, and the
// first, at its turn, finds all the rest waiting to be written. A thread
// that keeps a stream's claim (block_claims.hpp) while it hands a block
// over is held up by nothing here.
//
// WENDLE_TEST_HAND_OVER_BACKWARDS=N keeps chunks 0 to N - 1 back; it needs
// N + 1 of the run's output buffers (three a thread) and more than N
// chunks of input, and every one of those chunks handed over, none of
// them written at its turn as it goes.
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "hand_over_seam.hpp"

namespace wendle::threads {
namespace {

class backwards_hand_over {
 public:
  backwards_hand_over()
      // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing in the program sets the environment
      : kept_(held_setting(std::getenv("WENDLE_TEST_HAND_OVER_BACKWARDS"))) {}

  // Chunk N goes on at once, before its turn; chunks 0 to N - 1 wait here
  // until all of chunks 0 to N have come.
  void hand_over(chunk_order& order, std::size_t sequence, const finished_chunk& chunk) {
    const std::size_t held = kept_.size();
    if (sequence >= held) {
      order.hand_over(sequence, chunk);
    }
    if (sequence > held || held == 0) {
      return;
    }
    {
      const std::scoped_lock lock(mutex_);
      if (sequence < held) {
        kept_[sequence] = chunk;
      }
      if (++arrived_ <= held) {
        return;
      }
    }
    // The last of them to come: no other thread touches what is kept now.
    for (std::size_t back = held; back-- > 0;) {
      order.hand_over(back, *kept_[back]);
    }
  }

 private:
  static std::size_t held_setting(const char* setting) {
    return setting == nullptr ? 0 : static_cast<std::size_t>(std::strtoul(setting, nullptr, 10));
  }

  std::mutex mutex_;
  std::vector<std::optional<finished_chunk>> kept_;
  std::size_t arrived_ = 0;  // of chunks 0 to N
};

}  // namespace

void hand_over(chunk_order& order, std::size_t sequence, const finished_chunk& chunk) {
  static backwards_hand_over backwards;
  backwards.hand_over(order, sequence, chunk);
}

}  // namespace wendle::threads
