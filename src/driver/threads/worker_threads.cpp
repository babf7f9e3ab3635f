#include "worker_threads.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace wendle::file {
namespace {

std::size_t page_size() {
  const long size = sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : std::size_t{4096};
}

}  // namespace

worker_threads::worker_threads(std::size_t most)
    : most_(most),
      page_bytes_(page_size()),
      stacks_(mmap(nullptr, most * (page_bytes_ + stack_bytes), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)) {
  if (stacks_ == MAP_FAILED) {
    return;
  }
  // Each stack grows down towards the guard page below it.
  for (std::size_t stack = 0; stack < most_; ++stack) {
    if (mprotect(static_cast<char*>(stacks_) + stack * (page_bytes_ + stack_bytes), page_bytes_, PROT_NONE) != 0) {
      (void)munmap(stacks_, most_ * (page_bytes_ + stack_bytes));
      stacks_ = MAP_FAILED;
      return;
    }
  }
  threads_.reserve(most_);
}

worker_threads::~worker_threads() {
  for (const pthread_t thread : threads_) {
    (void)pthread_join(thread, nullptr);
  }
  if (stacks_ != MAP_FAILED) {
    (void)munmap(stacks_, most_ * (page_bytes_ + stack_bytes));
  }
}

bool worker_threads::start(void* (*entry)(void*), void* callable) {
  if (stacks_ == MAP_FAILED || threads_.size() == most_) {
    return false;
  }
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    return false;
  }
  char* const stack = static_cast<char*>(stacks_) + threads_.size() * (page_bytes_ + stack_bytes) + page_bytes_;
  pthread_t thread{};
  const bool started = pthread_attr_setstack(&attributes, stack, stack_bytes) == 0 &&
                       pthread_create(&thread, &attributes, entry, callable) == 0;
  (void)pthread_attr_destroy(&attributes);
  if (started) {
    threads_.push_back(thread);
  }
  return started;
}

}  // namespace wendle::file
