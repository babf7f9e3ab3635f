#include "worker_threads.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace wendle::threads {
namespace {

std::size_t page_size() {
  const long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : std::size_t{4096};
}

}  // namespace

worker_threads::worker_threads(std::size_t count)
    : count_(count),
      page_bytes_(page_size()),
      stacks_(mmap(nullptr, count * (page_bytes_ + stack_bytes), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)) {
  if (stacks_ != MAP_FAILED) {
    threads_.reserve(count_);
  }
}

worker_threads::~worker_threads() {
  {
    const std::scoped_lock lock(start_mutex_);
    closed_ = true;
  }
  for (const pthread_t thread : threads_) {
    (void)pthread_join(thread, nullptr);
  }
  if (stacks_ != MAP_FAILED) {
    (void)munmap(stacks_, count_ * (page_bytes_ + stack_bytes));
  }
}

// A thread just started may take the core of the thread that starts it,
// which then waits for another core, at times for milliseconds, before it
// starts the next: so the threads wait until all of them have started.
std::size_t worker_threads::start_all() {
  while (stacks_ != MAP_FAILED && threads_.size() < count_ && start_thread()) {
  }
  {
    const std::scoped_lock lock(gate_mutex_);
    gate_open_ = true;
  }
  gate_.notify_all();
  return threads_.size();
}

// The body is set before the first thread starts, and never again while
// one may read it.
bool worker_threads::start_one(void (*call)(void*), void* callable) {
  const std::scoped_lock lock(start_mutex_);
  if (closed_ || stacks_ == MAP_FAILED || threads_.size() == count_) {
    return false;
  }
  if (call_ == nullptr) {
    call_ = call;
    callable_ = callable;
    const std::scoped_lock gate_lock(gate_mutex_);
    gate_open_ = true;
  }
  return start_thread();
}

// Each stack grows down towards the guard page below it, which is made
// as the thread on the stack starts: a run that starts few threads pays
// for no more.
bool worker_threads::start_thread() {
  char* const guard = static_cast<char*>(stacks_) + threads_.size() * (page_bytes_ + stack_bytes);
  pthread_attr_t attributes;
  if (mprotect(guard, page_bytes_, PROT_NONE) != 0 || pthread_attr_init(&attributes) != 0) {
    return false;
  }
  char* const stack = guard + page_bytes_;
  pthread_t thread{};
  const bool started = pthread_attr_setstack(&attributes, stack, stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, run, this) == 0;
  (void)pthread_attr_destroy(&attributes);
  if (started) {
    threads_.push_back(thread);
  }
  return started;
}

void* worker_threads::run(void* threads_started) {
  auto& threads = *static_cast<worker_threads*>(threads_started);
  {
    std::unique_lock lock(threads.gate_mutex_);
    threads.gate_.wait(lock, [&threads] { return threads.gate_open_; });
  }
  threads.call_(threads.callable_);
  return nullptr;
}

}  // namespace wendle::threads
