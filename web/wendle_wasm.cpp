// The engine as the exports of a WebAssembly module, for the JavaScript
// binding in the npm package. JavaScript holds each streaming translator by
// a handle, writes input straight into the translator's space, and after
// each call copies out what that call wrote; nothing here calls back into
// JavaScript, so an exception thrown by a JavaScript output callback never
// crosses the engine. Only the public library is used: what the page shows
// of the engine is what any program can ask of it.
#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "wendle/wendle.hpp"

// The module is built without exceptions, so a failed `new` stops it
// mid-call: nothing it held is freed and no stack is unwound, and every
// later call would run on that wreck. So everything the binding allocates
// after the start comes from malloc, whose null is an answer the binding
// can give: a stream handle of -1, which JavaScript reports as the engine
// being out of memory, changing nothing else. The engine itself allocates
// once, the first time a kernel needs its table; wendle_start takes that
// before anything else can use up the memory.

namespace {

// A translator and the output of the last call made on it, kept until the
// next call, in one fixed block: a call's output always fits in
// output_room bytes, since a call rewrites at most the translator's
// input buffer and the line feed a finish adds.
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
  // copies it out of, every rewrite of the call right after the one
  // before; a rewrite too large for what is left goes to the translator's
  // own buffer and is copied here.
  void offer_output() {
    used_ = 0;
    filter_->rewrite_into({output_.data(), output_.size()});
  }

  void keep(std::string_view text) {
    if (text.data() != output_.data() + used_) {
      if (output_.size() - used_ < text.size()) {
        std::abort();  // a call's output larger than a call can write
      }
      text.copy(output_.data() + used_, text.size());
    }
    used_ += text.size();
  }

  std::array<char, wendle::translator::output_room> output_{};
  std::size_t used_ = 0;  // bytes of output_ the last call wrote
  std::optional<wendle::translator> filter_;
};

struct free_memory {
  void operator()(void* memory) const noexcept { std::free(memory); }
};

struct close_stream {
  void operator()(stream* open) const noexcept {
    std::destroy_at(open);
    std::free(open);
  }
};

// The open streams by handle, a closed one leaving a free slot; the slots
// themselves are malloc's too, grown by doubling.
class stream_table {
 public:
  // The new stream's handle, or -1 if there is no memory for it.
  int open() {
    std::size_t slot = 0;
    while (slot < size_ && slots_.get()[slot] != nullptr) {
      ++slot;
    }
    if (slot == size_ && !grow()) {
      return -1;
    }
    void* const memory = std::malloc(sizeof(stream));
    if (memory == nullptr) {
      return -1;
    }
    slots_.get()[slot] = std::construct_at(static_cast<stream*>(memory));
    return static_cast<int>(slot);
  }

  void close(int handle) {
    stream*& slot = slot_of(handle);
    close_stream{}(slot);
    slot = nullptr;
  }

  stream& opened(int handle) { return *slot_of(handle); }

 private:
  // A handle that is not open stops the module, which the binding reports
  // as an error; the binding never passes one.
  stream*& slot_of(int handle) {
    const auto slot = static_cast<std::size_t>(handle);
    if (handle < 0 || slot >= size_ || slots_.get()[slot] == nullptr) {
      std::abort();
    }
    return slots_.get()[slot];
  }

  bool grow() {
    const std::size_t size = size_ == 0 ? 16 : 2 * size_;
    void* const grown = std::realloc(slots_.get(), size * sizeof(stream*));
    if (grown == nullptr) {
      return false;
    }
    static_cast<void>(slots_.release());
    slots_.reset(static_cast<stream**>(grown));
    for (std::size_t slot = size_; slot < size; ++slot) {
      slots_.get()[slot] = nullptr;
    }
    size_ = size;
    return true;
  }

  std::unique_ptr<stream*, free_memory> slots_;
  std::size_t size_ = 0;
};

stream_table& streams() {
  static stream_table open;
  return open;
}

stream& opened(int handle) { return streams().opened(handle); }

const wendle::rule& rule_at(int index) { return wendle::rules().at(static_cast<std::size_t>(index)); }

}  // namespace

extern "C" {

// Whatever the engine allocates once, taken at the start, while memory is
// plentiful: the kernel builds its table the first time it rewrites.
EMSCRIPTEN_KEEPALIVE void wendle_start() { static_cast<void>(wendle::translate("the house\n")); }

// A new stream's handle, or -1 when the engine has no memory for one.
EMSCRIPTEN_KEEPALIVE int wendle_stream_open() { return streams().open(); }

EMSCRIPTEN_KEEPALIVE void wendle_stream_close(int handle) { streams().close(handle); }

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
