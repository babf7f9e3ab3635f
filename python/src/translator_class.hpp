// wendle.Translator as a Python class, with its documentation.
#pragma once

#include <pybind11/pybind11.h>

namespace wendle_python {

void add_translator_class(pybind11::module_& module);

}  // namespace wendle_python
