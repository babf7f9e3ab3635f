// Hands out the blocks of a stream (a pipe, a socket, a character device:
// an input that cannot be read at offsets) in order, one claim at a time.
// A claim reads what has arrived into the claiming worker's block and
// cuts it right after its last line feed; the start of a line that follows
// is carried to the front of the next claim's block. So every block starts
// where a piece does, and the workers rewrite their blocks at once, each
// with a translator of its own, the first alone starting the text.
//
// A claim waits for input only while it has nothing to hand out, so a
// block is rewritten as soon as it has been read, however little it holds.
// Where a read took a little and left the input empty, the claiming worker
// keeps the claim while it rewrites and writes the block, and claims the
// next itself: a slow producer's lines are read, rewritten and written by
// one thread, as on one thread, and no other is woken for each.
//
// A stream's run starts on one thread, and asks for one more only where
// the rewriting has held the stream up for several claims in a row: each
// left input waiting while no other worker waited to claim and the output
// waited on no write (chunk_order::behind). Reading and writing are each
// done by one thread at a time, so a thread more helps only the
// rewriting, and one started for the others only adds a thread to wake at
// each claim. Threads are started only as input comes faster than those
// running rewrite it, so a slow producer, a few lines, one line without
// end, or a slow consumer, never wake another.
//
// The pieces of a long line go out as soon as they are settled, as on one
// thread: where a block's last line holds a piece's worth or more, and the
// input has nothing more to give at once or the line is too long to
// carry, the block goes to one translator kept here for such lines (the
// line translator). Under the claim, it rewrites the block into the
// claiming worker's output, and holds the unfinished piece for the next
// claim, whose block it takes up to the line's end. Those blocks are
// rewritten one at a time, as on one thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "chunk_output.hpp"
#include "wendle/wendle.hpp"

namespace wendle::threads {

// What a claim leaves the claiming worker to do.
struct block_job {
  // The first `count` bytes of the worker's block, ending in a line feed,
  // for its own translator; 0 if the claim rewrote all there was.
  std::size_t count = 0;
  bool text_start = false;  // the block starts the text
  bool last = false;        // the run ends with it
  int read_error = 0;         // the errno value of the read that ended the input
  std::int64_t read = 0;      // the bytes read from the stream when it was claimed
  bool claim_kept = false;    // the claiming worker still holds the claim
  bool more_threads = false;  // the rewriting has held the stream up for claims_before_a_thread claims
};

class block_claims {
 public:
  // Claims on `input` of blocks written in `order`. A claim waits for
  // input on `input` and on `end_notice`, the read end of a pipe, and the
  // claims end once that can be read; where every block claimed has been
  // written, and so no write can end the run, it waits on `input` alone.
  block_claims(int input, int end_notice, chunk_order& order);

  // The most a block may carry to the next: a line started and not ended
  // after a read that leaves more input waiting. A longer one goes to the
  // line translator.
  static constexpr std::size_t most_carried = std::size_t{16} << 10;

  // The most a read may take for its claim to be kept: rewriting 16 KiB
  // takes about as long as waking another thread to read on.
  static constexpr std::size_t most_kept = std::size_t{16} << 10;

  // The claims in a row that must find the rewriting behind for one more
  // thread to start: one alone may find every worker busy for a moment
  // while those running keep up, as when the output has just caught up.
  static constexpr unsigned claims_before_a_thread = 4;

  // Reads into `space`, a worker's block, and starts the output of
  // the block in `buffer` of the worker's `output`; with `kept`, the
  // worker holds the claim from its last block. Nothing, with nothing
  // started and the claim given up, once the last block has been claimed
  // or the run has ended. A claim kept (block_job::claim_kept) is given
  // up by the next claim, or by release().
  std::optional<block_job> claim(std::span<char> space, chunk_output& output, std::size_t buffer, bool kept);
  void release();

 private:
  std::optional<block_job> claim_held(std::span<char> space, chunk_output& output, std::size_t buffer);
  bool rewriting_behind(const block_job& job);
  [[nodiscard]] bool carried(std::size_t line_start) const;
  block_job cut(std::span<char> space, std::size_t size, chunk_output& output, std::size_t buffer);
  std::size_t end_open_line(std::span<char> space, std::size_t size, bool text_start);
  block_job input_end(std::span<const char> held, int error, chunk_output& output, std::size_t buffer);
  void begin(chunk_output& output, std::size_t buffer, block_job& job);
  void line_rewrite(std::span<const char> text, bool text_start);
  void line_finish(bool text_start);
  wendle::translator& line_offer(bool text_start);

  int input_;
  int end_notice_;
  chunk_order& order_;
  std::mutex mutex_;
  std::atomic<unsigned> claimers_ = 0;  // workers waiting to take the claim
  // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays): left uninitialised, as it holds nothing yet
  std::unique_ptr<char[]> carried_;  // the line carried to the next block
  std::size_t carried_bytes_ = 0;
  std::size_t next_sequence_ = 0;
  std::int64_t read_bytes_ = 0;
  bool input_waiting_ = false;  // the last look found input to read at once
  std::size_t last_read_ = 0;   // what the last read took
  bool line_open_ = false;      // the line translator holds a line not yet ended
  bool last_claimed_ = false;
  unsigned claims_behind_ = 0;  // the claims in a row that found the rewriting behind
  chunk_output* claimer_ = nullptr;  // the output the line translator writes into
  // Made where it lies on the first line that needs it: most runs have
  // none, and a translator fills its 129 KiB as it is made.
  std::optional<wendle::translator> line_;
};

}  // namespace wendle::threads
