// Closing the output at the end of a run.
#pragma once

namespace wendle::io {

// Where output is held by the system, a close can be the first to report
// that it could not be written. A descriptor that was never open has
// nothing to report. A close cut short by a signal has closed the
// descriptor all the same on Linux, and says nothing of the data.
// Returns 0, or the errno value of the failure.
int close_output(int fd);

}  // namespace wendle::io
