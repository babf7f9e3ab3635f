#include "chunk_claims.hpp"

#include <cstring>
#include <span>

#include "brief_lock.hpp"
#include "positioned_read.hpp"

namespace wendle::threads {
namespace {

// A line feed is almost always this close to a mark, so the first read
// there is short; a long line is read on in blocks of scan_bytes.
constexpr std::size_t first_look = 1024;

}  // namespace

chunk_claims::chunk_claims(const chunk_plan& plan) : plan_(plan), scanned_(scan_bytes), next_start_(plan.origin) {}

std::optional<chunk_job> chunk_claims::claim() {
  const std::scoped_lock lock(std::adopt_lock, take_brief_lock(mutex_));
  if (last_claimed_) {
    return std::nullopt;
  }
  chunk_job job = find_end(next_start_);
  job.sequence = next_sequence_++;
  next_start_ = job.end;
  last_claimed_ = job.how != chunk_end::line_end;
  return job;
}

chunk_job chunk_claims::find_end(std::int64_t start) {
  std::int64_t at = plan_.mark_after(start);
  std::span<char> space = std::span(scanned_).first(first_look);
  for (;;) {
    const io::read_result got = io::read_at(plan_.input, space, at);
    if (got.error != 0) {
      return {0, start, at, chunk_end::read_error, got.error};
    }
    if (got.count == 0) {
      return {0, start, at, chunk_end::input_end, 0};
    }
    if (const void* line_feed = std::memchr(space.data(), '\n', got.count)) {
      const auto after = static_cast<const char*>(line_feed) - space.data() + 1;
      return {0, start, at + after, chunk_end::line_end, 0};
    }
    at += static_cast<std::int64_t>(got.count);
    space = scanned_;
  }
}

}  // namespace wendle::threads
