#include "pipe_filter.hpp"

#include <unistd.h>

#include <array>
#include <functional>
#include <memory>
#include <new>

#include "block_claims.hpp"
#include "block_worker.hpp"
#include "chunk_order.hpp"
#include "worker_threads.hpp"

namespace wendle::threads {
namespace {

// The pipe through which the end of the run reaches a claim that waits
// for input: the order writes into it, the claims wait on it.
class end_notice {
 public:
  end_notice() {
    if (pipe(ends_.data()) != 0) {
      ends_ = {-1, -1};
    }
  }
  end_notice(const end_notice&) = delete;
  end_notice& operator=(const end_notice&) = delete;
  end_notice(end_notice&&) = delete;
  end_notice& operator=(end_notice&&) = delete;
  ~end_notice() {
    for (const int end : ends_) {
      if (end >= 0) {
        (void)close(end);
      }
    }
  }

  [[nodiscard]] bool made() const { return ends_[0] >= 0; }
  [[nodiscard]] int read_end() const { return ends_[0]; }
  [[nodiscard]] int write_end() const { return ends_[1]; }

 private:
  std::array<int, 2> ends_{-1, -1};
};

}  // namespace

std::optional<run_end> filter_pipe(const block_plan& plan) {
  // Nothing has been read yet: where memory or a descriptor is short, the
  // input is left as it was for the streaming filter, which says so if it
  // cannot run either.
  const end_notice notice;
  if (!notice.made()) {
    return std::nullopt;
  }
  std::optional<chunk_order> order;
  // On the heap, as a translator is (translator_memory.hpp): it has room
  // for one.
  std::unique_ptr<block_claims> claims;
  std::optional<worker_threads> running;
  std::unique_ptr<block_worker> first;
  // The first worker is this thread's; the others are started as input
  // comes faster than those running take it (block_claims.hpp).
  std::function<void()> more_threads;
  std::function<void()> work;
  try {
    order.emplace(plan.output, plan.buffers, plan.output_capacity, notice.write_end(), turn_wait::brief);
    claims = std::make_unique<block_claims>(plan.input, notice.read_end(), *order);
    running.emplace(plan.threads - 1);
    more_threads = [&running, &work] { (void)running->start_one(work); };
    // Each worker is made on its own thread, as a file's are
    // (file_filter.cpp). A thread started with no memory for its worker
    // leaves the work to those running.
    work = [&claims, &order, &more_threads] {
      std::unique_ptr<block_worker> worker;
      try {
        worker = std::make_unique<block_worker>(*claims, *order, more_threads);
      } catch (const std::bad_alloc&) {
        return;
      }
      worker->run();
    };
    first = std::make_unique<block_worker>(*claims, *order, more_threads);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  first->run();
  running.reset();
  return order->result();
}

}  // namespace wendle::threads
