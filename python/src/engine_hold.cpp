// The hold of the test build: armed by a test, it stops the next engine
// call that reaches it until the test lets it go. A call held longer than
// a bound goes on by itself, so that a binding that kept the GIL (and so
// kept the test from ever letting go) fails the test instead of hanging.
#include "engine_hold.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace py = pybind11;

namespace wendle_python {

namespace {

constexpr std::chrono::seconds longest_hold{20};

struct hold_state {
  std::mutex mutex;
  std::condition_variable changed;
  bool armed = false;  // the next call to reach the hold stops there
  bool held = false;   // a call is stopped there now
};

hold_state& hold() {
  static hold_state state;
  return state;
}

void arm() {
  hold_state& state = hold();
  const std::scoped_lock lock(state.mutex);
  state.armed = true;
}

bool wait_until_held(double seconds) {
  const py::gil_scoped_release released;
  hold_state& state = hold();
  std::unique_lock lock(state.mutex);
  return state.changed.wait_for(lock, std::chrono::duration<double>(seconds), [&state] { return state.held; });
}

bool is_held() {
  hold_state& state = hold();
  const std::scoped_lock lock(state.mutex);
  return state.held;
}

void let_go() {
  hold_state& state = hold();
  const std::scoped_lock lock(state.mutex);
  state.armed = false;
  state.held = false;
  state.changed.notify_all();
}

}  // namespace

void at_engine_call() {
  hold_state& state = hold();
  std::unique_lock lock(state.mutex);
  if (!state.armed) {
    return;
  }
  state.armed = false;
  state.held = true;
  state.changed.notify_all();
  state.changed.wait_for(lock, longest_hold, [&state] { return !state.held; });
  state.held = false;
}

void add_hold_functions(py::module_& module) {
  module.def("_hold_next_call", &arm, "Stops the next engine call at the hold, until _let_go().");
  module.def("_wait_until_held", &wait_until_held, py::arg("seconds"),
             "Waits, without the GIL, until a call is held; False if none was within the seconds.");
  module.def("_is_held", &is_held, "Whether a call is held now.");
  module.def("_let_go", &let_go, "Lets the held call go on, and disarms the hold.");
}

}  // namespace wendle_python
