// The engine as the exports of a WebAssembly module, for the JavaScript
// binding in the npm package. JavaScript holds each streaming translator by
// a handle, writes input straight into the translator's space, and after
// each call copies out what that call wrote; nothing here calls back into
// JavaScript, so an exception thrown by a JavaScript output callback never
// crosses the engine. Only the public library is used: what the page shows
// of the engine is what any program can ask of it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "wendle/wendle.hpp"

namespace {

// A translator and the output of the last call made on it, kept until the
// next call. One call gives at most one block's output, so the vector's
// capacity stops growing after the first few calls. A vector, not a
// string: its insert is compiled here, where the SIMD128 module's bulk
// memory makes the copy one memory.copy, while the string's append is the
// C library's, which copies four bytes at a time.
class stream {
 public:
  stream() { start_afresh(); }
  stream(const stream&) = delete;
  stream& operator=(const stream&) = delete;
  stream(stream&&) = delete;
  stream& operator=(stream&&) = delete;
  ~stream() = default;

  auto space() { return filter_->input_space(); }

  void commit(std::size_t count) {
    offer_output();
    filter_->commit(count);
  }

  void finish() {
    offer_output();
    filter_->finish();
  }

  // A JavaScript output callback that throws leaves its translator holding
  // no input, as a C++ sink that throws does: the translator is made anew
  // in the same place, so its handle stays the same.
  void start_afresh() {
    used_ = 0;
    filter_.emplace([this](std::string_view text) { keep(text); });
  }

  [[nodiscard]] const char* output() const { return output_.data(); }
  [[nodiscard]] std::size_t output_size() const { return used_; }

 private:
  // Each call's output is rewritten straight into the buffer JavaScript
  // copies it out of; only a call whose output comes in two parts, as a
  // finish that ends an unfinished line may, copies the second part.
  void offer_output() {
    used_ = 0;
    filter_->rewrite_into({output_.data(), output_.size()});
  }

  void keep(std::string_view text) {
    if (text.data() != output_.data() + used_) {
      if (output_.size() - used_ < text.size()) {
        output_.resize(used_ + text.size());
      }
      text.copy(output_.data() + used_, text.size());
    }
    used_ += text.size();
  }

  std::vector<char> output_ = std::vector<char>(wendle::translator::output_room);
  std::size_t used_ = 0;  // bytes of output_ the last call wrote
  std::optional<wendle::translator> filter_;
};

// The open translators by handle; a closed one leaves a free slot.
std::vector<std::unique_ptr<stream>>& streams() {
  static std::vector<std::unique_ptr<stream>> open;
  return open;
}

// A handle that is not open stops the module (at() fails, and without
// exceptions that aborts), which the binding reports as an error; the
// binding never passes one.
stream& opened(int handle) { return *streams().at(static_cast<std::size_t>(handle)); }

const wendle::rule& rule_at(int index) { return wendle::rules().at(static_cast<std::size_t>(index)); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int wendle_stream_open() {
  std::vector<std::unique_ptr<stream>>& open = streams();
  std::size_t slot = 0;
  while (slot < open.size() && open[slot]) {
    ++slot;
  }
  if (slot == open.size()) {
    open.emplace_back();
  }
  open[slot] = std::make_unique<stream>();
  return static_cast<int>(slot);
}

EMSCRIPTEN_KEEPALIVE void wendle_stream_close(int handle) {
  streams().at(static_cast<std::size_t>(handle)).reset();
}

EMSCRIPTEN_KEEPALIVE void wendle_stream_start_afresh(int handle) { opened(handle).start_afresh(); }

EMSCRIPTEN_KEEPALIVE char* wendle_stream_space(int handle) { return opened(handle).space().data(); }

EMSCRIPTEN_KEEPALIVE std::size_t wendle_stream_space_size(int handle) { return opened(handle).space().size(); }

EMSCRIPTEN_KEEPALIVE void wendle_stream_commit(int handle, std::size_t count) { opened(handle).commit(count); }

EMSCRIPTEN_KEEPALIVE void wendle_stream_finish(int handle) { opened(handle).finish(); }

EMSCRIPTEN_KEEPALIVE const char* wendle_stream_output(int handle) { return opened(handle).output(); }

EMSCRIPTEN_KEEPALIVE std::size_t wendle_stream_output_size(int handle) { return opened(handle).output_size(); }

// How large a buffer holds the whole output for an input of `length` bytes.
EMSCRIPTEN_KEEPALIVE std::size_t wendle_translated_size_limit(std::size_t length) {
  return wendle::translated_size_limit(length);
}

// The rule table, a rule at a time by its number: where it applies (0 at
// the start of a piece, 1 anywhere), and its pattern and replacement as
// bytes and their counts.
EMSCRIPTEN_KEEPALIVE int wendle_rule_count() { return static_cast<int>(wendle::rules().size()); }

EMSCRIPTEN_KEEPALIVE int wendle_rule_place(int index) {
  return rule_at(index).applies == wendle::rule::place::piece_start ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE const char* wendle_rule_pattern(int index) { return rule_at(index).pattern.data(); }

EMSCRIPTEN_KEEPALIVE std::size_t wendle_rule_pattern_size(int index) { return rule_at(index).pattern.size(); }

EMSCRIPTEN_KEEPALIVE const char* wendle_rule_replacement(int index) { return rule_at(index).replacement.data(); }

EMSCRIPTEN_KEEPALIVE std::size_t wendle_rule_replacement_size(int index) {
  return rule_at(index).replacement.size();
}

EMSCRIPTEN_KEEPALIVE const char* wendle_kernel_name() { return wendle::kernel_name().data(); }

EMSCRIPTEN_KEEPALIVE std::size_t wendle_kernel_name_size() { return wendle::kernel_name().size(); }

}  // extern "C"
