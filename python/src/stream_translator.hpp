// wendle.Translator: the engine's streaming translator, its output passed
// to a Python callable, and the C++ translator's contract in Python's
// terms (the class and its documentation are in translator_class.cpp).
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "text_kind.hpp"
#include "wendle/wendle.hpp"

namespace wendle_python {

class stream_translator {
 public:
  // Raises TypeError when `output` cannot be called.
  explicit stream_translator(pybind11::object output);

  void feed(pybind11::handle chunk);
  void finish();
  void continue_text();
  void reset();
  void close();
  [[nodiscard]] bool closed() const noexcept { return !engine_; }

  // The end of a with block: closed, and finished first unless the block
  // raised, in which case what is held is dropped.
  void exit(pybind11::handle exception_type);

  // For the garbage collector, which may find the callback refers back.
  [[nodiscard]] pybind11::handle output() const noexcept { return output_; }
  void forget_output() noexcept;

 private:
  // ValueError when closed, RuntimeError while a call on it runs.
  void check_usable(const char* call) const;
  void check_not_running(const char* call) const;
  // Runs the engine with the GIL let go, this thread marked as running it.
  template <typename Call>
  void run(Call engine_call);
  void deliver(std::string_view rewritten) const;
  void release() noexcept;

  pybind11::object output_;
  std::unique_ptr<wendle::translator> engine_;
  std::optional<text_kind> kind_;                // the kind of the text's chunks, once one was fed
  std::optional<std::thread::id> running_on_;  // the thread a call on this runs on
};

}  // namespace wendle_python
