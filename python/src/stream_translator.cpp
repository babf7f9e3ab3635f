// Every check and every change of state is made with the GIL held, so
// the GIL is what orders a Translator's calls. While the engine runs the
// GIL is let go and this thread marked as running it: the one way back
// into Python from there is the callback, on the same thread, and any
// call on this Translator that arrives then is refused before it changes
// anything.
#include "stream_translator.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine_hold.hpp"
#include "text_input.hpp"

namespace py = pybind11;

namespace wendle_python {

namespace {

std::string called(const char* call) { return std::string("Translator.") + call + "()"; }

const char* kind_name(text_kind kind) { return kind == text_kind::str ? "str" : "bytes-like"; }

// Unmarks the running thread however the call ends, once the GIL is held again.
class running_mark {
 public:
  explicit running_mark(std::optional<std::thread::id>& running_on) : running_on_(running_on) {
    running_on_ = std::this_thread::get_id();
  }
  running_mark(const running_mark&) = delete;
  running_mark& operator=(const running_mark&) = delete;
  running_mark(running_mark&&) = delete;
  running_mark& operator=(running_mark&&) = delete;
  ~running_mark() { running_on_.reset(); }

 private:
  std::optional<std::thread::id>& running_on_;
};

}  // namespace

stream_translator::stream_translator(py::object output)
    : output_(std::move(output)),
      engine_(std::make_unique<wendle::translator>([this](std::string_view rewritten) { deliver(rewritten); })) {
  if (PyCallable_Check(output_.ptr()) == 0) {
    throw py::type_error(std::string("Translator() takes a callable for its output, not '") +
                         Py_TYPE(output_.ptr())->tp_name + "'");
  }
}

void stream_translator::check_not_running(const char* call) const {
  if (!running_on_) {
    return;
  }
  if (*running_on_ == std::this_thread::get_id()) {
    throw std::runtime_error(called(call) + " was called from inside this Translator's own output callback, "
                             "which runs inside one of its calls. Nothing changed");
  }
  throw std::runtime_error(called(call) + " was called while another thread's call on this Translator runs; "
                           "a Translator is used by one thread at a time. Nothing changed");
}

void stream_translator::check_usable(const char* call) const {
  if (!engine_) {
    throw py::value_error(called(call) + " on a closed Translator");
  }
  check_not_running(call);
}

template <typename Call>
void stream_translator::run(Call engine_call) {
  const running_mark mark(running_on_);
  try {
    const py::gil_scoped_release released;
    at_engine_call();
    engine_call(*engine_);
  } catch (...) {
    // The callback raised: the engine has dropped the text, and with it
    // what kind of chunks it took.
    kind_.reset();
    throw;
  }
}

void stream_translator::deliver(std::string_view rewritten) const {
  const py::gil_scoped_acquire held;
  py::object piece;
  if (*kind_ == text_kind::str) {
    // Each rewrite ends at the end of a piece, and a piece never ends
    // inside a character, so each is well-formed UTF-8 on its own.
    piece = py::reinterpret_steal<py::object>(
        PyUnicode_DecodeUTF8(rewritten.data(), static_cast<Py_ssize_t>(rewritten.size()), "strict"));
    if (!piece) {
      throw py::error_already_set();
    }
  } else {
    piece = py::bytes(rewritten.data(), rewritten.size());
  }
  output_(piece);
}

void stream_translator::feed(py::handle chunk) {
  check_usable("feed");
  const text_input input(chunk);
  if (kind_ && *kind_ != input.kind()) {
    throw py::type_error(called("feed") + " was given a " + kind_name(input.kind()) + " chunk in a text begun with " +
                         kind_name(*kind_) + " chunks; one text takes one kind, until finish() or reset(). "
                         "Nothing changed");
  }
  if (input.bytes().empty()) {
    return;
  }
  kind_ = input.kind();
  run([&input](wendle::translator& engine) { engine.feed(input.bytes()); });
}

void stream_translator::finish() {
  check_usable("finish");
  run([](wendle::translator& engine) { engine.finish(); });
  kind_.reset();
}

void stream_translator::continue_text() {
  check_usable("continue_text");
  engine_->continue_text();
}

void stream_translator::reset() {
  check_usable("reset");
  engine_->reset();
  kind_.reset();
}

void stream_translator::close() {
  if (!engine_) {
    return;
  }
  check_not_running("close");
  try {
    finish();
  } catch (...) {
    release();
    throw;
  }
  release();
}

void stream_translator::exit(py::handle exception_type) {
  if (exception_type.is_none()) {
    close();
    return;
  }
  if (!engine_) {
    return;
  }
  check_not_running("__exit__");
  release();
}

void stream_translator::release() noexcept {
  engine_.reset();
  kind_.reset();
  forget_output();
}

void stream_translator::forget_output() noexcept { output_ = py::none(); }

}  // namespace wendle_python
