// wendle.translate: a whole text rewritten at once, as the program
// rewrites a file.
#pragma once

#include <pybind11/pybind11.h>

namespace wendle_python {

// A str gives a str, anything bytes-like gives bytes; see module.cpp.
pybind11::object translate(pybind11::handle text);

}  // namespace wendle_python
