// A place inside every engine call of the binding, after the GIL is let
// go, where the test build of the module (WENDLE_ENGINE_HOLD) can hold a
// call until a test lets it go: while it is held, the test shows that
// other Python threads run. In the module as shipped it is nothing.
#pragma once

#include <pybind11/pybind11.h>

namespace wendle_python {

#ifdef WENDLE_ENGINE_HOLD
void at_engine_call();
// The test build's functions that arm, watch and let go of the hold.
void add_hold_functions(pybind11::module_& module);
#else
inline void at_engine_call() {}
inline void add_hold_functions(pybind11::module_& /*module*/) {}
#endif

}  // namespace wendle_python
