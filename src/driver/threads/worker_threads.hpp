// Threads on stacks that this program maps itself, every one joined when
// the worker_threads that started them ends.
//
// The C library frees a stack it allocated in two steps: when the thread
// on it ends, its used pages go back to the system (madvise), and at the
// join the stack is unmapped. Each step has every core the program runs
// on flush its TLB, and on a virtual machine, where waking a core to do
// so is slow, those steps held the end of a run on eight threads up by
// more than a millisecond. A stack the program gives is left alone;
// worker_threads unmaps all of them at once, after every thread has ended.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace wendle::threads {

class worker_threads {
 public:
  // A thread's stack, and room for the thread's own data, which the C
  // library keeps at its top. The threads call a translator, the kernels
  // and read and write, and touch a few KiB of it; a build with
  // ThreadSanitizer keeps 900 KiB of its own data there.
  static constexpr std::size_t stack_bytes = std::size_t{2} << 20;

  // Stacks for `count` threads, each with a page below it that may not be
  // touched, so that a thread that overflows its stack stops the program
  // rather than write over another's.
  explicit worker_threads(std::size_t count);
  worker_threads(const worker_threads&) = delete;
  worker_threads& operator=(const worker_threads&) = delete;
  worker_threads(worker_threads&&) = delete;
  worker_threads& operator=(worker_threads&&) = delete;
  ~worker_threads();

  // Starts the threads, as many as the system lets, each to call
  // `body()` once all have started; returns how many started. `body`
  // must last as long as this worker_threads.
  template <class Body>
  std::size_t start_all(Body& body) {
    call_ = [](void* callable) { (*static_cast<Body*>(callable))(); };
    callable_ = &body;
    return start_all();
  }

  // Starts one more thread, if one is left and the system lets, to call
  // `body()` at once; false if none was started. The threads themselves
  // may call it; `body` is the same at every call, and lasts as long as
  // this worker_threads. Once this worker_threads ends, none is started.
  template <class Body>
  bool start_one(Body& body) {
    return start_one([](void* callable) { (*static_cast<Body*>(callable))(); }, &body);
  }

 private:
  std::size_t start_all();
  bool start_one(void (*call)(void*), void* callable);
  bool start_thread();
  static void* run(void* threads_started);

  std::size_t count_;
  std::size_t page_bytes_;
  void* stacks_;  // MAP_FAILED if they could not be mapped
  std::mutex start_mutex_;  // held while a thread is started one at a time
  bool closed_ = false;     // no more threads are started
  std::vector<pthread_t> threads_;
  void (*call_)(void*) = nullptr;
  void* callable_ = nullptr;
  std::mutex gate_mutex_;
  std::condition_variable gate_;
  bool gate_open_ = false;
};

}  // namespace wendle::threads
