#include "chunk_worker.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include "positioned_read.hpp"

namespace wendle::threads {

chunk_worker::chunk_worker(const chunk_plan& plan, chunk_claims& claims, chunk_order& order)
    : plan_(plan),
      claims_(claims),
      order_(order),
      output_(order),
      translator_([this](std::string_view text) { output_.take(text); }) {}

void chunk_worker::run() {
  while (const std::optional<std::size_t> buffer = order_.take_buffer()) {
    const std::optional<chunk_job> job = claims_.claim();
    if (!job) {
      order_.give_back(*buffer);
      return;
    }
    if (!rewrite(*job, *buffer)) {
      return;
    }
  }
}

// Rewrites a chunk and hands it over. Returns false once there is nothing
// more to do: the chunk ended the run, or the run ended before its turn.
bool chunk_worker::rewrite(const chunk_job& job, std::size_t buffer) {
  output_.start(job.sequence, buffer);
  if (job.sequence != 0) {
    // Only the first chunk starts the text: a byte-order mark that begins
    // any other is three ordinary bytes in the middle of the file.
    translator_.continue_text();
  }
  read_stop stop = read(job.start, job.end);
  if (stop.offset == job.end && !stop.input_ended && stop.error == 0) {
    stop.input_ended = job.how == chunk_end::input_end;
    stop.error = job.how == chunk_end::read_error ? job.error : 0;
  }
  if (stop.input_ended && output_.hold_turn()) {
    // Only a chunk at its turn can tell that the input has ended: before
    // it, the file may have grown. It reads on to the end from here.
    stop = read(stop.offset, std::numeric_limits<std::int64_t>::max());
  }
  if (!output_.wanted()) {
    // The chunk's output goes nowhere now: what the translator holds is
    // dropped, not rewritten.
    translator_.reset();
  } else {
    // What was read before a read error, or before the end of a file that
    // ends with no line feed, is still written. A chunk that ends at a line
    // feed leaves nothing in the translator, unless the file was changed
    // in place since its end was found: what is left then ends the chunk,
    // rather than run on into the next chunk this thread takes.
    translator_.finish();
  }
  return output_.finish(stop.offset, stop.error, stop.input_ended || stop.error != 0);
}

// Reads the input from `from` into the translator until `to`, the input's
// end or a failed read, or until the output is of no more use.
chunk_worker::read_stop chunk_worker::read(std::int64_t from, std::int64_t to) {
  std::int64_t at = from;
  while (at < to) {
    const std::span<char> space = translator_.input_space();
    const auto wanted = static_cast<std::size_t>(std::min(static_cast<std::int64_t>(space.size()), to - at));
    const io::read_result got = io::read_at(plan_.input, space.first(wanted), at);
    if (got.error != 0) {
      return {at, false, got.error};
    }
    if (got.count == 0) {
      return {at, true, 0};
    }
    const std::span<char> unheld = output_.unheld();
    translator_.rewrite_into({unheld.data(), unheld.size()});
    translator_.commit(got.count);
    at += static_cast<std::int64_t>(got.count);
    if (!output_.wanted()) {
      break;
    }
  }
  return {at, false, 0};
}

}  // namespace wendle::threads
