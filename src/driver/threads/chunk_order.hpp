// The order in which the chunks' output is written, and the one writer
// of it: the thread that holds the turn writes, through write_at_turn,
// and no other. Each chunk is rewritten into an output buffer of its own,
// and a worker that has finished one hands it over and goes on to its
// next chunk at once: the chunk is written at its turn, once every chunk
// before it has been, by whichever thread finishes the one before it, or
// by its own if its turn has come. So no worker waits for another to
// write, and no turn is passed by waking a thread, unless every buffer
// holds output waiting its turn.
//
// A chunk whose output outgrows its buffer, or that must read on to the
// end of the input, waits for its turn and then writes as it goes.
//
// Where the order is told to (turn_wait::brief), a chunk handed over
// while one before it is being written waits a moment for its turn, and
// its own thread writes it: its output is still in that core's cache, and
// a thread that writes chunk after chunk is not claiming in the meantime.
// A stream's order does this; its writes are the stream's pace
// (block_claims.hpp).
//
// Into a pipe, a chunk's output is given to the pipe, not copied into it
// (pipe_gift.hpp), so that the reader's copies out wait less on the
// writing; the next worker to take the buffer gives it fresh pages, after
// the turn has gone on.
//
// A stream's blocks (block_claims.hpp) are chunks too, in the same order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pipe_gift.hpp"
#include "run_end.hpp"

namespace wendle::threads {

// A chunk rewritten, waiting for its turn.
struct finished_chunk {
  std::size_t buffer = 0;  // which output buffer holds it
  std::size_t size = 0;    // how much output that is
  std::int64_t end = 0;    // where its input ended
  int read_error = 0;      // the errno value of the read that failed at `end`
  bool last = false;       // the run ends with it
};

// Whether a chunk handed over while one before it is being written waits
// a moment for its turn, or is left to the thread that writes.
enum class turn_wait { none, brief };

class chunk_order {
 public:
  // `buffers` output buffers of `capacity` bytes each, for `output`. When
  // the run ends, one byte is written to `end_notice`, if it is not -1, so
  // that a thread waiting on a stream for input can wait on it too.
  chunk_order(int output, std::size_t buffers, std::size_t capacity, int end_notice = -1,
              turn_wait wait = turn_wait::none);

  // A buffer to rewrite a chunk into, once there is one that holds no
  // output; nothing once the run has ended.
  std::optional<std::size_t> take_buffer();
  void give_back(std::size_t buffer);
  [[nodiscard]] std::span<char> buffer(std::size_t which) const;

  // Hands over the chunk `sequence`, rewritten: it is written now, with
  // every chunk after it already handed over, if its turn has come, or
  // comes within the brief wait, and otherwise by the thread that writes
  // the chunk before it.
  void hand_over(std::size_t sequence, const finished_chunk& chunk);

  // Waits for the turn of chunk `sequence` and takes it, so that this
  // thread may write the chunk's output as it goes; false if the run
  // ended first.
  bool take_turn(std::size_t sequence);
  // Writes `text`, output of the chunk whose turn this thread holds.
  // Returns the errno value of a failed write, or 0.
  [[nodiscard]] int write_at_turn(std::string_view text) const;
  // Writes the first `size` bytes of buffer `which` in the same way. Into
  // a pipe, a buffer's output of least_gift bytes or more is given, not
  // copied (pipe_gift.hpp): nothing may be rewritten into the buffer then
  // until it is renewed, as it is when next taken.
  [[nodiscard]] int write_buffer_at_turn(std::size_t which, std::size_t size);
  // Gives buffer `which` fresh pages where its output was given to the
  // pipe; they read as zeros.
  void renew(std::size_t which);
  // The chunk holding the turn has been written: the turn goes on, and
  // this thread writes the chunks after it that are ready.
  void pass_turn(std::size_t buffer);
  // The chunk holding the turn ends the run.
  void end_run(const run_end& how, std::size_t buffer);

  // Whether the first `chunks` chunks have all been written and the run
  // goes on: then no write is under way or to come that could end it.
  [[nodiscard]] bool written(std::size_t chunks);

  // Whether output waits on the writing: the chunk after the one being
  // written is ready, or waits briefly for its turn, or a worker waits for
  // a buffer to rewrite into, every other one held by a chunk not yet
  // written. Another worker would then only add to what waits.
  [[nodiscard]] bool behind();

  // How the run ended, once the workers have stopped; nothing if no
  // worker ran.
  [[nodiscard]] std::optional<run_end> result();

 private:
  void wait_briefly_for(std::size_t sequence, std::unique_lock<std::mutex>& lock);
  void write_ready(std::unique_lock<std::mutex>& lock);
  void release(std::size_t buffer);
  void end(const run_end& how);

  int output_;
  int end_notice_;
  turn_wait wait_;
  bool gift_;  // the output is a pipe, given the buffers' pages
  std::size_t capacity_;
  std::size_t stride_;  // from one buffer to the next, whole pages
  std::unique_ptr<io::page_block> buffers_;
  // How much of each buffer was given to the pipe and not yet renewed: set
  // by the thread that writes the buffer, and read by the next to take it.
  std::vector<std::size_t> given_;
  std::mutex mutex_;
  std::vector<std::size_t> free_;  // buffers that hold no output
  // Chunk k waits in ready_[k % size]: a chunk not yet written holds a
  // buffer, so no two chunks waiting share a place.
  std::vector<std::optional<finished_chunk>> ready_;
  // The next chunk to write: changed with the lock held, and read without
  // it by a chunk waiting briefly for its turn.
  std::atomic<std::size_t> turn_ = 0;
  bool writing_ = false;  // a thread holds the turn and writes
  std::condition_variable buffer_freed_;
  std::size_t waiting_for_buffer_ = 0;
  std::condition_variable turn_free_;
  std::size_t waiting_for_turn_ = 0;
  std::size_t waiting_briefly_ = 0;
  std::optional<run_end> end_;
};

}  // namespace wendle::threads
