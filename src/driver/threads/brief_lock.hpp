// Taking a lock that is held only briefly: a few instructions, or one short
// read. Where another thread holds it, trying again for a moment costs
// less than sleeping and being woken, which takes longer than the hold.
#pragma once

#include <mutex>

namespace wendle::threads {

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// The lock, taken: a scoped_lock, or a unique_lock for a condition
// variable, adopts it.
inline std::mutex& take_brief_lock(std::mutex& mutex) {
  // About the time of a short read, at some tens of nanoseconds a try.
  constexpr int tries = 200;
  for (int tried = 0; tried < tries; ++tried) {
    if (mutex.try_lock()) {
      return mutex;
    }
    pause_briefly();
  }
  mutex.lock();
  return mutex;
}

}  // namespace wendle::threads
