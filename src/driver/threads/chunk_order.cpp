#include "chunk_order.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>
#include <string_view>
#include <utility>

#include "brief_lock.hpp"
#include "descriptor.hpp"

namespace wendle::threads {

// The buffers are one block of pages, left untouched, so that a page is
// first touched by the worker that rewrites into it, and none is touched
// for a buffer that is never used. Each buffer starts a page, so that its
// pages can be given to a pipe, and then, into a pipe, a page table's
// span, so that workers renewing their buffers' pages do not wait on
// each other.
chunk_order::chunk_order(int output, std::size_t buffers, std::size_t capacity, int end_notice, turn_wait wait)
    : output_(output),
      end_notice_(end_notice),
      wait_(wait),
      gift_(io::is_pipe(output)),
      capacity_(capacity),
      stride_(gift_ ? (capacity + io::page_table_span - 1) / io::page_table_span * io::page_table_span
                    : (capacity + io::page_size() - 1) / io::page_size() * io::page_size()),
      buffers_(std::make_unique<io::page_block>(buffers * stride_, gift_ ? io::page_table_span : io::page_size())),
      given_(buffers),
      ready_(buffers) {
  if (!buffers_->mapped()) {
    throw std::bad_alloc();
  }
  free_.reserve(buffers);
  while (free_.size() < buffers) {
    free_.push_back(free_.size());
  }
}

std::optional<std::size_t> chunk_order::take_buffer() {
  std::unique_lock lock(take_brief_lock(mutex_), std::adopt_lock);
  ++waiting_for_buffer_;
  buffer_freed_.wait(lock, [&] { return end_ || !free_.empty(); });
  --waiting_for_buffer_;
  if (end_) {
    return std::nullopt;
  }
  const std::size_t buffer = free_.back();
  free_.pop_back();
  lock.unlock();
  renew(buffer);
  return buffer;
}

void chunk_order::give_back(std::size_t buffer) {
  const std::scoped_lock lock(std::adopt_lock, take_brief_lock(mutex_));
  release(buffer);
}

std::span<char> chunk_order::buffer(std::size_t which) const { return {buffers_->data() + which * stride_, capacity_}; }

void chunk_order::hand_over(std::size_t sequence, const finished_chunk& chunk) {
  std::unique_lock lock(take_brief_lock(mutex_), std::adopt_lock);
  if (end_) {
    release(chunk.buffer);
    return;
  }
  if (wait_ == turn_wait::brief && writing_ && turn_ < sequence) {
    wait_briefly_for(sequence, lock);
    if (end_) {
      release(chunk.buffer);
      return;
    }
  }
  ready_[sequence % ready_.size()] = chunk;
  if (writing_ || turn_ != sequence) {
    return;
  }
  writing_ = true;
  write_ready(lock);
}

bool chunk_order::take_turn(std::size_t sequence) {
  std::unique_lock lock(take_brief_lock(mutex_), std::adopt_lock);
  ++waiting_for_turn_;
  turn_free_.wait(lock, [&] { return end_ || (turn_ == sequence && !writing_); });
  --waiting_for_turn_;
  if (end_) {
    return false;
  }
  writing_ = true;
  return true;
}

// A chunk before this one is being written, and the turn passes on as
// each is done. The turn is watched without the lock, which the writer
// takes to pass it. The wait lasts about as long as a score of blocks take
// through a pipe at the pace of `cat` (128 KiB at some 1.3 GB/s is 100
// µs), longer than the blocks a few threads hold take to be written;
// past it, the chunk is left to the writer, as where there is no wait.
void chunk_order::wait_briefly_for(std::size_t sequence, std::unique_lock<std::mutex>& lock) {
  constexpr auto longest = std::chrono::milliseconds(2);
  constexpr int tries_between_clocks = 64;
  ++waiting_briefly_;
  lock.unlock();
  const auto until = std::chrono::steady_clock::now() + longest;
  while (turn_.load(std::memory_order_acquire) < sequence && std::chrono::steady_clock::now() < until) {
    for (int tried = 0; tried < tries_between_clocks && turn_.load(std::memory_order_acquire) < sequence; ++tried) {
      pause_briefly();
    }
  }
  lock = std::unique_lock(take_brief_lock(mutex_), std::adopt_lock);
  --waiting_briefly_;
}

void chunk_order::pass_turn(std::size_t buffer) {
  std::unique_lock lock(take_brief_lock(mutex_), std::adopt_lock);
  release(buffer);
  ++turn_;
  write_ready(lock);
}

void chunk_order::end_run(const run_end& how, std::size_t buffer) {
  const std::scoped_lock lock(std::adopt_lock, take_brief_lock(mutex_));
  release(buffer);
  writing_ = false;
  end(how);
}

// Writes the chunks that are ready, from the turn on, with the lock
// released while each is written. The thread holds the turn meanwhile, so
// a chunk handed over is left for it to write.
void chunk_order::write_ready(std::unique_lock<std::mutex>& lock) {
  while (std::optional<finished_chunk>& waiting = ready_[turn_ % ready_.size()]) {
    const finished_chunk chunk = *waiting;
    waiting.reset();
    lock.unlock();
    const int error = write_buffer_at_turn(chunk.buffer, chunk.size);
    lock = std::unique_lock(take_brief_lock(mutex_), std::adopt_lock);
    release(chunk.buffer);
    if (error != 0 || chunk.last) {
      writing_ = false;
      end({chunk.end, error != 0 ? 0 : chunk.read_error, error});
      return;
    }
    ++turn_;
  }
  writing_ = false;
  if (waiting_for_turn_ > 0) {
    turn_free_.notify_all();
  }
}

int chunk_order::write_at_turn(std::string_view text) const { return io::write_all(output_, text); }

int chunk_order::write_buffer_at_turn(std::size_t which, std::size_t size) {
  const std::span<const char> text = buffer(which).first(size);
  if (!gift_ || size < io::least_gift) {
    return io::write_all(output_, {text.data(), text.size()});
  }
  given_[which] = std::max(given_[which], size);
  return io::give_all(output_, text);
}

void chunk_order::renew(std::size_t which) {
  if (const std::size_t given = std::exchange(given_[which], 0); given > 0) {
    io::renew(buffer(which).first(given));
  }
}

void chunk_order::release(std::size_t buffer) {
  free_.push_back(buffer);
  if (waiting_for_buffer_ > 0) {
    buffer_freed_.notify_one();
  }
}

// The first end is the one that counts. What waits to be written after it
// never is, and every wait returns.
void chunk_order::end(const run_end& how) {
  if (end_) {
    return;
  }
  end_ = how;
  for (std::optional<finished_chunk>& waiting : ready_) {
    if (waiting) {
      free_.push_back(waiting->buffer);
      waiting.reset();
    }
  }
  buffer_freed_.notify_all();
  turn_free_.notify_all();
  if (end_notice_ >= 0) {
    const char notice = 0;
    while (write(end_notice_, &notice, 1) < 0 && errno == EINTR) {
    }
  }
}

bool chunk_order::written(std::size_t chunks) {
  const std::scoped_lock lock(std::adopt_lock, take_brief_lock(mutex_));
  return !end_ && turn_ >= chunks;
}

// While a chunk is written, the turn is still its own: the chunk after it
// waits on the writing if it is ready.
bool chunk_order::behind() {
  const std::scoped_lock lock(std::adopt_lock, take_brief_lock(mutex_));
  return waiting_for_buffer_ > 0 || waiting_briefly_ > 0 ||
         (writing_ && ready_[(turn_ + 1) % ready_.size()].has_value());
}

// Once the workers have stopped, the last chunk has been written and ended
// the run, or the run ended before it, unless no worker ran at all.
std::optional<run_end> chunk_order::result() {
  const std::scoped_lock lock(std::adopt_lock, take_brief_lock(mutex_));
  return end_;
}

}  // namespace wendle::threads
