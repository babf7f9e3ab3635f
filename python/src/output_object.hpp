// Room for a whole text's output inside the Python object that will hold
// it, so that the engine rewrites straight into the object: a bytes, or a
// str of ASCII characters (whose storage is one byte a character), made
// with the room and then cut to the output's length.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>

#include "text_kind.hpp"

namespace wendle_python {

class output_object {
 public:
  // Raises MemoryError when there is no memory for `room` bytes.
  output_object(text_kind kind, std::size_t room);

  [[nodiscard]] char* data() const noexcept { return data_; }
  [[nodiscard]] std::size_t room() const noexcept { return room_; }

  // The object, cut to the first `length` bytes; this holds nothing after.
  [[nodiscard]] pybind11::object take(std::size_t length);

 private:
  pybind11::object object_;
  text_kind kind_;
  char* data_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace wendle_python
