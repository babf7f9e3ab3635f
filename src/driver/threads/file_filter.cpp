#include "file_filter.hpp"

#include <unistd.h>

#include <memory>
#include <new>

#include "chunk_claims.hpp"
#include "chunk_order.hpp"
#include "chunk_worker.hpp"
#include "worker_threads.hpp"

namespace wendle::threads {

std::optional<run_end> filter_file(const chunk_plan& plan) {
  // Nothing has been read yet: where memory is short, fewer threads do the
  // whole job, and with none the file is left as it was for the streaming
  // filter, which says so if it cannot run either.
  std::optional<chunk_claims> claims;
  std::optional<chunk_order> order;
  std::optional<worker_threads> running;
  try {
    claims.emplace(plan);
    order.emplace(plan.output, plan.buffers, plan.output_capacity);
    running.emplace(plan.threads);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // Each worker is made on its own thread, so that the threads first touch
  // their memory at once rather than one after another. A thread with no
  // memory for its worker leaves the work to the others.
  auto work = [&plan, &claims, &order] {
    std::unique_ptr<chunk_worker> worker;
    try {
      worker = std::make_unique<chunk_worker>(plan, *claims, *order);
    } catch (const std::bad_alloc&) {
      return;
    }
    worker->run();
  };
  (void)running->start_all(work);
  running.reset();
  const std::optional<run_end> end = order->result();
  if (!end) {
    return std::nullopt;
  }
  (void)lseek(plan.input, end->offset, SEEK_SET);
  return end;
}

}  // namespace wendle::threads
