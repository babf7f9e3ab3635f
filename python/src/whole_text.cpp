// Each call rewrites its text with the engine's streaming translator,
// fed the whole text at once and offered the output object's own memory
// to rewrite into, so the output is written once, where it stays. Each
// thread keeps one translator for its calls: making one clears its 129
// KiB of buffers, which would cost a short text far more than its
// rewriting.
#include "whole_text.hpp"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine_hold.hpp"
#include "output_object.hpp"
#include "text_input.hpp"
#include "wendle/wendle.hpp"

namespace py = pybind11;

namespace wendle_python {

namespace {

// A translator that rewrites a text straight into the room it is given:
// each rewrite lands right after the one before, and one that went to the
// translator's own buffer instead is copied there. The room holds the
// most a text of its size can give.
class whole_text_filter {
 public:
  // Rewrites `input` into `out`; returns the length.
  std::size_t rewrite(std::string_view input, const output_object& out) {
    out_ = out.data();
    used_ = 0;
    filter_.rewrite_into({out.data(), out.room()});
    filter_.feed(input);
    filter_.rewrite_into({out.data() + used_, out.room() - used_});
    filter_.finish();
    return used_;
  }

 private:
  void keep(std::string_view rewritten) {
    if (rewritten.data() != out_ + used_) {
      std::memcpy(out_ + used_, rewritten.data(), rewritten.size());
    }
    used_ += rewritten.size();
  }

  char* out_ = nullptr;
  std::size_t used_ = 0;
  wendle::translator filter_{[this](std::string_view rewritten) { keep(rewritten); }};
};

// Room enough that the whole feed, then the finish, rewrite into the
// output itself (docs/library.md).
std::size_t room_for(std::size_t length) { return wendle::translated_size_limit(length) + wendle::translator::output_room; }

// Rewrites `input` into `out`, with the GIL let go; returns the length.
std::size_t rewrite(std::string_view input, const output_object& out) {
  const py::gil_scoped_release released;
  at_engine_call();
  thread_local const std::unique_ptr<whole_text_filter> filter = std::make_unique<whole_text_filter>();
  return filter->rewrite(input, out);
}

// Every replacement in the table is ASCII, so the output of an ASCII
// text is ASCII and can be written straight into a str.
bool rules_write_ascii() {
  static const bool ascii = [] {
    for (const wendle::rule& rule : wendle::rules()) {
      for (const char c : rule.replacement) {
        if (static_cast<unsigned char>(c) >= 0x80) {
          return false;
        }
      }
    }
    return true;
  }();
  return ascii;
}

}  // namespace

py::object translate(py::handle text) {
  const text_input input(text);
  const std::size_t room = room_for(input.bytes().size());
  if (input.kind() == text_kind::bytes || (input.ascii() && rules_write_ascii())) {
    output_object out(input.kind(), room);
    const std::size_t length = rewrite(input.bytes(), out);
    return out.take(length);
  }
  // Any other str: its UTF-8 rewritten into a bytes, and decoded. The
  // engine gives well-formed UTF-8 for well-formed UTF-8.
  output_object out(text_kind::bytes, room);
  const std::size_t length = rewrite(input.bytes(), out);
  auto decoded = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(out.data(), static_cast<Py_ssize_t>(length), "strict"));
  if (!decoded) {
    throw py::error_already_set();
  }
  return decoded;
}

}  // namespace wendle_python
