// The extension module under the wendle package: translate, Translator,
// the engine's kernel and rule table, and the library's version. Its
// name is the build's (WENDLE_MODULE_NAME): _wendle as shipped, and
// _wendle_held for the test build with the engine hold.
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>

#include "engine_hold.hpp"
#include "translator_class.hpp"
#include "whole_text.hpp"
#include "wendle/wendle.hpp"

namespace py = pybind11;

namespace {

constexpr const char* translate_doc = R"(translate(text, /)
--

Respells a whole text, exactly as the wendle program does: the same
bytes out as `wendle < file` writes for the same bytes in.

A str gives a str: it is rewritten as its UTF-8, and a str with a lone
surrogate raises UnicodeEncodeError, as str.encode() does. Anything
bytes-like (bytes, bytearray, memoryview, array.array, any contiguous
buffer) gives bytes; it is read where it lies, without a copy, and must
not change during the call. Anything else raises TypeError.

The text is cut into pieces of at most 198 bytes (a line feed ends one,
and a cut never splits a UTF-8 character), each piece is rewritten by the
rule table and written with a line feed, and a byte-order mark at the
start is kept, the leading-H rule applied to what follows it. The engine
runs with the GIL let go: threads translate in parallel.)";

constexpr const char* kernel_doc = R"(kernel()
--

The name of the engine's kernel on this processor: "avx512", "avx2",
"ssse3" or "sse2" on x86-64, "neon" on aarch64, "scalar" elsewhere.)";

py::tuple rule_table() {
  py::tuple table(wendle::rule_count);
  std::size_t number = 0;
  for (const wendle::rule& rule : wendle::rules()) {
    const char* const place = rule.applies == wendle::rule::place::piece_start ? "piece_start" : "anywhere";
    table[number++] = py::make_tuple(place, py::str(rule.pattern.data(), rule.pattern.size()),
                                     py::str(rule.replacement.data(), rule.replacement.size()));
  }
  return table;
}

}  // namespace

PYBIND11_MODULE(WENDLE_MODULE_NAME, module) {
  // Each docstring begins with its own signature, as CPython's builtins'
  // do, so that help() and inspect show the parameters by name.
  py::options options;
  options.disable_function_signatures();
  module.doc() = "The engine of the wendle package; import wendle.";
  // The library's version in the form Python's packaging reads (PEP 440).
  module.attr("__version__") = WENDLE_PYTHON_VERSION;
  module.def("translate", &wendle_python::translate, py::arg("text"), translate_doc);
  module.def(
      "kernel", [] { return std::string(wendle::kernel_name()); }, kernel_doc);
  module.def("_rules", &rule_table, "The rule table as (place, pattern, replacement) tuples, in order.");
  wendle_python::add_translator_class(module);
  wendle_python::add_hold_functions(module);
}
