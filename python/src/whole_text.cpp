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

// Where the running call's output goes, and how much of it is written.
struct output_place {
  char* data = nullptr;
  std::size_t used = 0;
};

thread_local output_place* current_output = nullptr;

// Each rewrite lands right after the one before in the offered room; one
// that went to the translator's own buffer instead is copied there. The
// room holds the most a text of its size can give.
void keep(std::string_view rewritten) {
  output_place& out = *current_output;
  if (rewritten.data() != out.data + out.used) {
    std::memcpy(out.data + out.used, rewritten.data(), rewritten.size());
  }
  out.used += rewritten.size();
}

wendle::translator& this_threads_translator() {
  thread_local const std::unique_ptr<wendle::translator> filter = std::make_unique<wendle::translator>(keep);
  return *filter;
}

// Room enough that the whole feed, then the finish, rewrite into the
// output itself (docs/library.md).
std::size_t room_for(std::size_t length) { return wendle::translated_size_limit(length) + wendle::translator::output_room; }

// Rewrites `input` into `out`, with the GIL let go; returns the length.
std::size_t rewrite(std::string_view input, const output_object& out) {
  const py::gil_scoped_release released;
  at_engine_call();
  wendle::translator& filter = this_threads_translator();
  output_place place{out.data(), 0};
  current_output = &place;
  filter.rewrite_into({out.data(), out.room()});
  filter.feed(input);
  filter.rewrite_into({out.data() + place.used, out.room() - place.used});
  filter.finish();
  current_output = nullptr;
  return place.used;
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
