// Where the translator of a run on one thread lives.
#pragma once

#include <memory>

#include "wendle/wendle.hpp"

namespace wendle::io {

// The translator's buffers, some 129 KiB, are the only memory the run
// takes, all of it here, before the first read. They come from the heap
// so that a system short of memory can say so: static storage it could
// not give would kill the program as it starts, with no word of why. And
// they come from malloc, which answers no memory with a null pointer,
// where the C++ runtime's allocation, even the nothrow one, first throws
// an exception it may have no memory to make.
struct translator_deleter {
  void operator()(translator* filter) const;
};
using translator_pointer = std::unique_ptr<translator, translator_deleter>;

// A translator writing to `output`, or null if there is no memory for it.
translator_pointer make_translator(translator::sink output);

}  // namespace wendle::io
