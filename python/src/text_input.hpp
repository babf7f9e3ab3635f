// A text given to the binding, as the bytes the engine reads: the UTF-8
// of a str, or the memory of a bytes-like object, read where it lies.
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>

#include "text_kind.hpp"

namespace wendle_python {

class text_input {
 public:
  // Raises TypeError for what is neither a str nor bytes-like,
  // UnicodeEncodeError for a str with a lone surrogate (as str.encode
  // does), and BufferError for a buffer that is not contiguous.
  explicit text_input(pybind11::handle text);
  text_input(const text_input&) = delete;
  text_input& operator=(const text_input&) = delete;
  text_input(text_input&&) = delete;
  text_input& operator=(text_input&&) = delete;
  ~text_input();

  [[nodiscard]] std::string_view bytes() const noexcept { return bytes_; }
  [[nodiscard]] text_kind kind() const noexcept { return kind_; }
  // A str of ASCII characters only: its own storage is its UTF-8.
  [[nodiscard]] bool ascii() const noexcept { return ascii_; }

 private:
  Py_buffer buffer_{};
  bool holds_buffer_ = false;
  pybind11::object encoded_;  // the UTF-8 of a str that is not ASCII
  std::string_view bytes_;
  text_kind kind_ = text_kind::bytes;
  bool ascii_ = false;
};

}  // namespace wendle_python
