// The hand-over seam (src/driver/threads/hand_over_seam.hpp) as the build
// with small chunks has it: the first chunks are handed over in the
// opposite order of their own, each held back until the one after it has
// been handed over, however fast each is rewritten. So every one of them
// but the first is handed over before its turn, and the first, at its
// turn, finds all the rest waiting to be written.
//
// WENDLE_TEST_HAND_OVER_BACKWARDS=N holds back chunks 0 to N - 1; it needs
// at least N + 1 threads, each of the chunks held holding one.
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <mutex>

#include "hand_over_seam.hpp"

namespace wendle::file {
namespace {

class backwards_hand_over {
 public:
  backwards_hand_over()
      // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing in the program sets the environment
      : held_(held_setting(std::getenv("WENDLE_TEST_HAND_OVER_BACKWARDS"))), lowest_handed_over_(held_ + 1) {}

  // Before chunk `sequence` is handed over.
  void wait_for_later(std::size_t sequence) {
    if (sequence < held_) {
      std::unique_lock lock(mutex_);
      handed_over_.wait(lock, [&] { return lowest_handed_over_ == sequence + 1; });
    }
  }

  // After.
  void handed_over(std::size_t sequence) {
    if (sequence <= held_) {
      {
        const std::scoped_lock lock(mutex_);
        lowest_handed_over_ = sequence;
      }
      handed_over_.notify_all();
    }
  }

 private:
  static std::size_t held_setting(const char* setting) {
    return setting == nullptr ? 0 : static_cast<std::size_t>(std::strtoul(setting, nullptr, 10));
  }

  std::size_t held_;
  std::mutex mutex_;
  std::condition_variable handed_over_;
  std::size_t lowest_handed_over_;
};

}  // namespace

void hand_over(chunk_order& order, std::size_t sequence, const finished_chunk& chunk) {
  static backwards_hand_over backwards;
  backwards.wait_for_later(sequence);
  order.hand_over(sequence, chunk);
  backwards.handed_over(sequence);
}

}  // namespace wendle::file
