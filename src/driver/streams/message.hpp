// Standard error only informs: the banner and the failure message go there
// if it can take them at once, and nothing about it ever stops the filter.
#pragma once

#include <string_view>

namespace wendle::io {

// Writes as much of `text` as `fd` takes without waiting, and gives up at
// the first sign of trouble: a closed descriptor, a full device or pipe, a
// pipe whose reader has gone, a file at the file-size limit. A SIGPIPE
// or SIGXFSZ that the write raises is discarded.
void write_without_waiting(int fd, std::string_view text);

}  // namespace wendle::io
