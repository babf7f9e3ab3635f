/*
 * Exposes stream_translator to Python as the class Translator, with its docstrings and garbage
 * collection. Methods are bound straight to the C++ members, which do their own checks and let go
 * of the GIL; __enter__ and __exit__ are thin lambdas over closed() and exit(). The collector's
 * hooks come to an instance from outside any method, perhaps before its __init__ has run, so they
 * reach the C++ object through made().
 */
#include "translator_class.hpp"

#include "stream_translator.hpp"

namespace py = pybind11;

namespace wendle_python {

namespace {

constexpr const char* class_doc = R"(Translator(output)
--

The filter as a stream, in bounded memory: text goes in by feed(), in
chunks of any size, and comes out through `output`, a callable that is
given each run of finished lines before the call that finished them
returns. The output does not depend on how the input is cut into chunks;
joined, it is what translate() gives for the whole text.

One text takes one kind of chunk, set by its first chunk that is not
empty: str chunks give str output, bytes-like chunks give bytes output.
A chunk of the other kind raises TypeError and changes nothing; after
finish() or reset() a text of either kind may follow.

Contract:
- A call on the Translator from inside its own callback raises
  RuntimeError and changes nothing, as does a call while another thread's
  call on it runs: a Translator is used by one thread at a time (separate
  Translators run in parallel on separate threads).
- An exception raised by the callback reaches the caller of feed(),
  finish() or close(), and leaves the Translator empty, as it was made,
  and usable: what the callback took before it raised is all that was
  delivered.
- A closed Translator's calls raise ValueError; close() again does nothing.

Used as a context manager, it is closed at the end of the block: finished
first, or, if the block raised, with what it holds dropped.

Each Translator holds the engine's translator, about 129 KiB, until it is
closed.)";

// `$self` marks the bound first parameter, which inspect leaves out for a bound method. With no
// `/` here, `output` may also be given by keyword, which the py::arg at the binding allows.
constexpr const char* init_doc = R"(__init__($self, output)
--

A Translator whose output goes to `output`, a callable.)";

constexpr const char* feed_doc = R"(feed($self, chunk, /)
--

Takes a chunk of input, a str or anything bytes-like (read without a
copy). Every line the input so far has finished goes to the callback
before it returns; an unfinished line waits for the rest of its input. A
str with a lone surrogate raises UnicodeEncodeError and changes nothing.)";

constexpr const char* finish_doc = R"(finish($self, /)
--

Ends the text: a last line without a line feed goes to the callback with
one. The Translator is then ready for a new text, of either kind.)";

constexpr const char* continue_text_doc = R"(continue_text($self, /)
--

Takes the input from here to the next finish() or reset() as the rest of
a text whose start went elsewhere, as each part but the first of a text
cut in parts is: a byte-order mark it begins with is three ordinary
bytes. Call it before the first chunk it concerns.)";

constexpr const char* reset_doc = R"(reset($self, /)
--

Drops the input: whatever is held, an unfinished last line included, is
forgotten, and nothing more goes to the callback. The Translator is then
ready for a new text.)";

// A close() refused because a call is still running raises before anything is released, so the
// Translator stays open then.
constexpr const char* close_doc = R"(close($self, /)
--

Finishes the text, as finish() does, then gives back the Translator's
memory and lets go of the callback. It is closed even when the callback
raises. Closing a closed Translator does nothing.)";

// The Translator in a Python object, or null before its __init__ made it.
stream_translator* made(PyObject* self) {
  // Reads the instance's own slot without a pybind11 cast, which could raise; a traversal must
  // not.
  const py::detail::value_and_holder held = reinterpret_cast<py::detail::instance*>(self)->get_value_and_holder();
  // The holder is set up only once the constructor has succeeded, so an object still waiting for
  // __init__, or whose __init__ raised, gives null here.
  return held.holder_constructed() ? held.value_ptr<stream_translator>() : nullptr;
}

// The callback may refer back to its Translator (a bound method of an
// object that holds it); the garbage collector can follow that cycle.
void collect_callback(PyHeapTypeObject* heap_type) {
  PyTypeObject* const type = &heap_type->ht_type;
  // Without this flag the collector ignores the type and the two hooks below are never used.
  type->tp_flags |= Py_TPFLAGS_HAVE_GC;
  type->tp_traverse = [](PyObject* self, visitproc visit, void* arg) {
    // From Python 3.9 on, an instance of a heap type owns a reference to its type, which has to be
    // reported too. Py_VISIT uses the names `visit` and `arg` and returns from the lambda when a
    // visit gives nonzero.
    Py_VISIT(Py_TYPE(self));
    if (const stream_translator* const translator = made(self)) {
      Py_VISIT(translator->output().ptr());
    }
    return 0;
  };
  type->tp_clear = [](PyObject* self) {
    if (stream_translator* const translator = made(self)) {
      // Puts None in the callback's place, which breaks the cycle and leaves a valid object for a
      // later traversal. The engine stays, so closed() does not change.
      translator->forget_output();
    }
    return 0;
  };
}

}  // namespace

// Must be called while the py::options in PYBIND11_MODULE is alive: it keeps pybind11 from putting
// its own signature first, where CPython looks for the one each docstring begins with.
void add_translator_class(py::module_& module) {
  // Local to the module: the test build registers the same C++ class in
  // a module of its own, and so could another copy of the package.
  py::class_<stream_translator> translator(module, "Translator", class_doc, py::module_local(),
                                           py::custom_type_setup(collect_callback));
  // Named as the package shows it, wendle.Translator.
  translator.attr("__module__") = "wendle";
  // py::object accepts any argument, so the constructor itself checks that it can be called:
  // Translator(3) raises a TypeError naming 'int'.
  translator.def(py::init<py::object>(), py::arg("output"), init_doc)
      .def("feed", &stream_translator::feed, py::arg("chunk"), feed_doc)
      .def("finish", &stream_translator::finish, finish_doc)
      .def("continue_text", &stream_translator::continue_text, continue_text_doc)
      .def("reset", &stream_translator::reset, reset_doc)
      .def("close", &stream_translator::close, close_doc)
      .def_property_readonly("closed", &stream_translator::closed, "Whether close() has been called.")
      .def(
          "__enter__",
          [](py::object self) {
            // Takes the Python object rather than a C++ reference so that the very same object can
            // be returned.
            if (self.cast<const stream_translator&>().closed()) {
              throw py::value_error("Translator.__enter__() on a closed Translator");
            }
            return self;
          },
          "__enter__($self, /)\n--\n\nReturns the Translator itself.")
      .def(
          "__exit__",
          [](stream_translator& self, const py::handle& type, const py::handle& /*value*/,
             const py::handle& /*traceback*/) {
            // The type alone decides: None finishes the text, so the callback may still run and
            // its exception leave __exit__; anything else drops what is held without calling it.
            self.exit(type);
            // False lets an exception raised in the block go on to the caller.
            return false;
          },
          "__exit__($self, type, value, traceback, /)\n--\n\nCloses the Translator: finished first unless the "
          "block raised.");
}

}  // namespace wendle_python
