#include "output_object.hpp"

#include <new>

namespace py = pybind11;

namespace wendle_python {

namespace {

// The largest object CPython can make; a larger room is no memory.
Py_ssize_t checked_size(std::size_t room) {
  if (room > static_cast<std::size_t>(PY_SSIZE_T_MAX)) {
    throw std::bad_alloc();
  }
  return static_cast<Py_ssize_t>(room);
}

}  // namespace

output_object::output_object(text_kind kind, std::size_t room) : kind_(kind), room_(room) {
  const Py_ssize_t size = checked_size(room);
  if (kind == text_kind::bytes) {
    object_ = py::reinterpret_steal<py::object>(PyBytes_FromStringAndSize(nullptr, size));
    if (!object_) {
      throw py::error_already_set();
    }
    data_ = PyBytes_AS_STRING(object_.ptr());
  } else {
    object_ = py::reinterpret_steal<py::object>(PyUnicode_New(size, 0x7f));
    if (!object_) {
      throw py::error_already_set();
    }
    data_ = static_cast<char*>(PyUnicode_DATA(object_.ptr()));
  }
}

py::object output_object::take(std::size_t length) {
  PyObject* object = object_.release().ptr();
  data_ = nullptr;
  room_ = 0;
  const auto size = static_cast<Py_ssize_t>(length);
  if (kind_ == text_kind::bytes) {
    // On failure the bytes is freed and the pointer left null.
    if (_PyBytes_Resize(&object, size) != 0) {
      throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(object);
  }
  // On failure the str is left as it was, still ours to free.
  auto text = py::reinterpret_steal<py::object>(object);
  if (PyUnicode_Resize(&object, size) != 0) {
    throw py::error_already_set();
  }
  static_cast<void>(text.release());
  return py::reinterpret_steal<py::object>(object);
}

}  // namespace wendle_python
