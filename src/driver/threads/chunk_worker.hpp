// One of the threads that rewrite a regular file: it takes chunks in turn,
// rewrites each into a buffer of its own as soon as it has it, and writes
// the result at the chunk's turn.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "chunk_order.hpp"
#include "chunk_plan.hpp"
#include "wendle/wendle.hpp"

namespace wendle::file {

class chunk_worker {
 public:
  chunk_worker(const chunk_plan& plan, chunk_order& order);
  chunk_worker(const chunk_worker&) = delete;
  chunk_worker& operator=(const chunk_worker&) = delete;
  chunk_worker(chunk_worker&&) = delete;
  chunk_worker& operator=(chunk_worker&&) = delete;
  ~chunk_worker() = default;

  // Takes and rewrites chunks until the run has ended.
  void run();

 private:
  enum class stop_kind { chunk_end, input_end, read_error, dropped };
  struct read_stop {
    stop_kind kind = stop_kind::dropped;
    std::int64_t offset = 0;  // where reading stopped
    int error = 0;
    bool at_turn = false;  // seen at the chunk's turn, so final
  };
  struct found_start {
    std::int64_t offset = 0;
    std::size_t pending = 0;  // bytes from there already in the input space
  };

  bool rewrite(std::size_t chunk);
  std::optional<found_start> find_start(std::size_t chunk);
  read_stop read_to_end(std::int64_t from, std::size_t pending, std::int64_t limit);
  bool take_turn();
  void take(std::string_view text);
  void drop();
  bool flush();

  const chunk_plan& plan_;
  chunk_order& order_;
  wendle::translator filter_;
  // Output waiting for the chunk's turn. Left uninitialised, so that its
  // pages are first touched by the worker's own thread, as it writes.
  std::unique_ptr<char[]> held_;  // NOLINT(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
  std::size_t held_capacity_;
  std::size_t held_size_ = 0;

  std::size_t chunk_ = 0;
  std::optional<std::int64_t> start_;  // where this worker found the chunk to start
  std::int64_t turn_start_ = 0;        // where it does start, known at its turn
  bool at_turn_ = false;
  bool dropping_ = false;  // output is thrown away until the chunk restarts
  int write_error_ = 0;
};

}  // namespace wendle::file
