// Whether the output would be written into the very file still being
// read: the output would then be read back as input, without end when
// appended, or overwrite text not yet read.
#pragma once

namespace wendle::io {

// True when both descriptors are the same regular file and input remains
// to be read from it. A file emptied for the output (`wendle < f > f`) has
// nothing left to read, so it is no danger.
bool output_overwrites_input(int input, int output);

}  // namespace wendle::io
