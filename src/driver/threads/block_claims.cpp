#include "block_claims.hpp"

#include <cstring>
#include <string_view>

#include "brief_lock.hpp"
#include "descriptor.hpp"
#include "wakeable_read.hpp"

namespace wendle::threads {
namespace {

// The bytes of `text` up to and including its last line feed; 0 if it
// has none.
std::size_t through_last_line_feed(std::span<const char> text) {
  const void* line_feed = memrchr(text.data(), '\n', text.size());
  return line_feed == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(line_feed) - text.data()) + 1;
}

}  // namespace

block_claims::block_claims(int input, int end_notice, chunk_order& order)
    : input_(input),
      end_notice_(end_notice),
      order_(order),
      // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays): left uninitialised, see the header
      carried_(std::make_unique_for_overwrite<char[]>(most_carried)) {}

std::optional<block_job> block_claims::claim(std::span<char> space, chunk_output& output, std::size_t buffer,
                                              bool kept) {
  if (!kept) {
    ++claimers_;
    take_brief_lock(mutex_);
    --claimers_;
  }
  std::optional<block_job> job = claim_held(space, output, buffer);
  if (job && !input_waiting_ && last_read_ <= most_kept) {
    job->claim_kept = true;
  } else {
    if (job) {
      job->more_threads = rewriting_behind(*job);
    }
    mutex_.unlock();
  }
  return job;
}

void block_claims::release() { mutex_.unlock(); }

// The rewriting holds the stream up where input waits and no worker waits
// to read it, while the writing keeps up: then no worker is free, and none
// waits on the output. Only a worker's part of a block is rewritten beside
// others.
bool block_claims::rewriting_behind(const block_job& job) {
  if (!input_waiting_ || claimers_ > 0 || job.count == 0 || order_.behind()) {
    claims_behind_ = 0;
    return false;
  }
  if (++claims_behind_ < claims_before_a_thread) {
    return false;
  }
  claims_behind_ = 0;
  return true;
}

std::optional<block_job> block_claims::claim_held(std::span<char> space, chunk_output& output, std::size_t buffer) {
  if (last_claimed_) {
    return std::nullopt;
  }
  std::size_t held = 0;
  if (!line_open_) {
    std::memcpy(space.data(), carried_.get(), carried_bytes_);
    held = carried_bytes_;
    carried_bytes_ = 0;
  }
  for (;;) {
    const std::span<char> room = space.subspan(held);
    const io::wakeable_read_result read = input_waiting_ || !order_.written(next_sequence_)
                                              ? io::read_unless_woken(input_, end_notice_, room, input_waiting_)
                                              : io::wakeable_read_result{io::read_some(input_, room), false};
    input_waiting_ = false;
    last_read_ = read.got.count;
    if (read.woken) {
      // The run has ended: what was read goes nowhere.
      last_claimed_ = true;
      return std::nullopt;
    }
    if (read.got.error != 0 || read.got.count == 0) {
      return input_end(space.first(held), read.got.error, output, buffer);
    }
    read_bytes_ += static_cast<std::int64_t>(read.got.count);
    const std::size_t size = held + read.got.count;
    // A read of a pipe or a socket that fills less than its room has taken
    // all there was.
    input_waiting_ = read.got.count == room.size() && io::input_waiting(input_);
    if (line_open_ || through_last_line_feed(space.first(size)) > 0 || !carried(size)) {
      return cut(space, size, output, buffer);
    }
    // Not a line yet, and nothing settled to write: read on.
    held = size;
  }
}

// A line's start shorter than a piece holds nothing settled, and one that
// more input waits to follow at once loses no time by waiting for it.
bool block_claims::carried(std::size_t line_start) const {
  return line_start < max_piece_length || (input_waiting_ && line_start <= most_carried);
}

block_job block_claims::cut(std::span<char> space, std::size_t size, chunk_output& output, std::size_t buffer) {
  block_job job;
  begin(output, buffer, job);
  if (line_open_) {
    size = end_open_line(space, size, job.text_start);
    if (line_open_) {
      return job;
    }
  }
  const std::size_t complete = through_last_line_feed(space.first(size));
  if (carried(size - complete)) {
    std::memcpy(carried_.get(), space.data() + complete, size - complete);
    carried_bytes_ = size - complete;
    job.count = complete;
    return job;
  }
  line_rewrite(space.first(size), job.text_start);
  line_open_ = true;
  return job;
}

// The block goes on with the line the line translator holds: up to the
// line's end, the block is the line translator's. The rest is moved to the
// front of the space; its size is returned.
std::size_t block_claims::end_open_line(std::span<char> space, std::size_t size, bool text_start) {
  const void* line_feed = std::memchr(space.data(), '\n', size);
  if (line_feed == nullptr) {
    line_rewrite(space.first(size), text_start);
    return 0;
  }
  const auto line_end = static_cast<std::size_t>(static_cast<const char*>(line_feed) - space.data()) + 1;
  line_rewrite(space.first(line_end), text_start);
  line_open_ = false;
  std::memmove(space.data(), space.data() + line_end, size - line_end);
  return size - line_end;
}

// What was read before the input ended or a read failed is still written,
// a last line without a line feed with one.
block_job block_claims::input_end(std::span<const char> held, int error, chunk_output& output, std::size_t buffer) {
  last_claimed_ = true;
  block_job job;
  begin(output, buffer, job);
  job.last = true;
  job.read_error = error;
  if (!held.empty() || line_open_) {
    line_rewrite(held, job.text_start);
    line_finish(job.text_start);
  }
  return job;
}

void block_claims::begin(chunk_output& output, std::size_t buffer, block_job& job) {
  job.text_start = next_sequence_ == 0;
  job.read = read_bytes_;
  output.start(next_sequence_++, buffer);
  claimer_ = &output;
}

// The line translator's input is the text less the blocks' workers' parts,
// each of which is whole lines: it starts the text only if it takes the
// first block's start.
wendle::translator& block_claims::line_offer(bool text_start) {
  if (!line_) {
    line_.emplace([this](std::string_view text) { claimer_->take(text); });
    if (!text_start) {
      line_->continue_text();
    }
  }
  const std::span<char> room = claimer_->unheld();
  line_->rewrite_into({room.data(), room.size()});
  return *line_;
}

void block_claims::line_rewrite(std::span<const char> text, bool text_start) {
  line_offer(text_start).feed({text.data(), text.size()});
}

void block_claims::line_finish(bool text_start) { line_offer(text_start).finish(); }

}  // namespace wendle::threads
