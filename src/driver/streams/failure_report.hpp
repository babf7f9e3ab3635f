// The one line on standard error that says why a run failed, written the
// way every message is: only if standard error takes it at once.
#pragma once

#include <string_view>

namespace wendle::io {

// The exit status of a run that failed.
constexpr int failure_status = 1;

// Writes "wendle: <what>" and returns failure_status.
int report_failure(std::string_view what);

// Writes "wendle: <what>: <the system's text for error>" and returns
// failure_status.
int report_failure(std::string_view what, int error);

}  // namespace wendle::io
