#include "text_input.hpp"

#include <cstddef>
#include <string>

namespace py = pybind11;

namespace wendle_python {

text_input::text_input(py::handle text) {
  PyObject* const object = text.ptr();
  if (PyUnicode_Check(object) != 0) {
    kind_ = text_kind::str;
    if (PyUnicode_IS_ASCII(object) != 0) {
      ascii_ = true;
      bytes_ = {static_cast<const char*>(PyUnicode_DATA(object)), static_cast<std::size_t>(PyUnicode_GET_LENGTH(object))};
      return;
    }
    // Encoded into a bytes of its own rather than by PyUnicode_AsUTF8,
    // which would keep the UTF-8 inside the str for as long as it lives.
    encoded_ = py::reinterpret_steal<py::object>(PyUnicode_AsUTF8String(object));
    if (!encoded_) {
      throw py::error_already_set();
    }
    bytes_ = {PyBytes_AS_STRING(encoded_.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(encoded_.ptr()))};
    return;
  }
  if (PyObject_CheckBuffer(object) == 0) {
    throw py::type_error(std::string("a str or a bytes-like object is required, not '") + Py_TYPE(object)->tp_name +
                         "'");
  }
  if (PyObject_GetBuffer(object, &buffer_, PyBUF_SIMPLE) != 0) {
    throw py::error_already_set();
  }
  holds_buffer_ = true;
  bytes_ = {static_cast<const char*>(buffer_.buf), static_cast<std::size_t>(buffer_.len)};
}

text_input::~text_input() {
  if (holds_buffer_) {
    PyBuffer_Release(&buffer_);
  }
}

}  // namespace wendle_python
