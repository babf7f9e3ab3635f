// Hands out the chunks of a file in order, each with both its ends. A
// chunk's end is found as it is handed out, by reading from its mark to
// the first line feed: so every byte there is read first by one thread
// alone, and a read that fails there fails for the chunk it belongs to,
// whichever thread would have read it next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "chunk_plan.hpp"

namespace wendle::threads {

enum class chunk_end {
  line_end,    // right after a line feed: the next chunk starts there
  input_end,   // the input ended there when it was looked for
  read_error,  // a read failed there: no byte there or after is rewritten
};

struct chunk_job {
  std::size_t sequence = 0;  // the chunk's place in the output
  std::int64_t start = 0;
  std::int64_t end = 0;
  chunk_end how = chunk_end::line_end;
  int error = 0;  // the errno value of the read that failed at `end`
};

class chunk_claims {
 public:
  explicit chunk_claims(const chunk_plan& plan);

  // The most read at once while looking for an end.
  static constexpr std::size_t scan_bytes = std::size_t{1} << 16;

  // The next chunk, or nothing after the last one.
  std::optional<chunk_job> claim();

 private:
  chunk_job find_end(std::int64_t start);

  const chunk_plan& plan_;
  std::mutex mutex_;
  std::vector<char> scanned_;  // what is read while looking for an end
  std::size_t next_sequence_ = 0;
  std::int64_t next_start_;
  bool last_claimed_ = false;
};

}  // namespace wendle::threads
