#include "block_worker.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace wendle::threads {

block_worker::block_worker(block_claims& claims, chunk_order& order, const std::function<void()>& more_threads)
    : claims_(claims),
      order_(order),
      more_threads_(more_threads),
      output_(order),
      translator_([this](std::string_view text) { output_.take(text); }),
      // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays): left uninitialised, see the header
      block_(std::make_unique_for_overwrite<char[]>(block_capacity)) {}

// A block's lines end in a line feed, so the translator holds nothing
// after each; the claim reads into the worker's block, and the translator
// rewrites it straight into the output buffer. A claim kept is held
// through the rewriting and the writing, which wait for nothing that
// another claim must give.
void block_worker::run() {
  bool kept = false;
  while (const std::optional<std::size_t> buffer = order_.take_buffer()) {
    const std::span<char> space(block_.get(), block_capacity);
    const std::optional<block_job> job = claims_.claim(space, output_, *buffer, kept);
    if (!job) {
      order_.give_back(*buffer);
      return;
    }
    kept = job->claim_kept;
    if (job->more_threads) {
      more_threads_();
    }
    if (job->count > 0 && output_.wanted()) {
      if (!job->text_start) {
        translator_.continue_text();
      }
      const std::span<char> room = output_.unheld();
      translator_.rewrite_into({room.data(), room.size()});
      translator_.feed({space.data(), job->count});
    }
    if (!output_.finish(job->read, job->read_error, job->last)) {
      break;
    }
  }
  if (kept) {
    claims_.release();
  }
}

}  // namespace wendle::threads
