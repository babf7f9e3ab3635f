// The engine as the exports of a WebAssembly module, for the JavaScript
// binding in engine.js. JavaScript holds each streaming translator by a
// handle, writes input straight into the translator's space, and after
// each call copies out what that call wrote; nothing here calls back into
// JavaScript, so an exception thrown by a JavaScript output callback never
// crosses the engine.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel_registry.hpp"
#include "rewrite_rule.hpp"
#include "wendle/wendle.hpp"

namespace {

// A translator and the output of the last call made on it, kept until the
// next call. One call gives at most one block's output, so the string's
// capacity stops growing after the first few calls.
class stream {
 public:
  stream() : filter_([this](std::string_view text) { output_.append(text); }) {}
  stream(const stream&) = delete;
  stream& operator=(const stream&) = delete;
  stream(stream&&) = delete;
  stream& operator=(stream&&) = delete;
  ~stream() = default;

  auto space() { return filter_.input_space(); }

  void commit(std::size_t count) {
    output_.clear();
    filter_.commit(count);
  }

  void finish() {
    output_.clear();
    filter_.finish();
  }

  [[nodiscard]] const std::string& output() const { return output_; }

 private:
  std::string output_;
  wendle::translator filter_;
};

// The open translators by handle; a closed one leaves a free slot.
std::vector<std::unique_ptr<stream>>& streams() {
  static std::vector<std::unique_ptr<stream>> open;
  return open;
}

// A handle that is not open stops the module (at() fails, and without
// exceptions that aborts), which engine.js reports as an error.
stream& opened(int handle) { return *streams().at(static_cast<std::size_t>(handle)); }

// The rule table as text, a rule a line: where it applies ("start" for the
// first character of a piece, "any" for anywhere), its pattern and what a
// match becomes, separated by tabs.
std::string describe_rules() {
  std::string table = "start\t";
  table += wendle::detail::leading_h;
  table += '\t';
  table += wendle::detail::leading_h_replacement;
  table += '\n';
  for (const wendle::detail::rewrite_rule& rule : wendle::detail::pattern_rules) {
    std::string result(rule.pattern);
    for (std::size_t i = 0; i < rule.overwrite_count; ++i) {
      result[rule.overwrites.at(i).offset] = rule.overwrites.at(i).value;
    }
    if (rule.deletion != wendle::detail::no_deletion) {
      result.erase(rule.deletion, 1);
    }
    table.append("any\t").append(rule.pattern).append("\t").append(result).append("\n");
  }
  return table;
}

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

EMSCRIPTEN_KEEPALIVE char* wendle_stream_space(int handle) { return opened(handle).space().data(); }

EMSCRIPTEN_KEEPALIVE std::size_t wendle_stream_space_size(int handle) { return opened(handle).space().size(); }

EMSCRIPTEN_KEEPALIVE void wendle_stream_commit(int handle, std::size_t count) { opened(handle).commit(count); }

EMSCRIPTEN_KEEPALIVE void wendle_stream_finish(int handle) { opened(handle).finish(); }

EMSCRIPTEN_KEEPALIVE const char* wendle_stream_output(int handle) { return opened(handle).output().data(); }

EMSCRIPTEN_KEEPALIVE std::size_t wendle_stream_output_size(int handle) { return opened(handle).output().size(); }

// Both strings end with a zero byte, for JavaScript to find their ends.
EMSCRIPTEN_KEEPALIVE const char* wendle_rule_table() {
  static const std::string table = describe_rules();
  return table.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* wendle_kernel() {
  static const std::string name(wendle::detail::chosen_kernel().name);
  return name.c_str();
}

}  // extern "C"
