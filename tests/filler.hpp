// A stretch of one character, what long lines are made of in the tests.
#pragma once

#include <cstddef>
#include <string>

inline std::string filler(std::size_t count, char c = 'a') { return std::string(count, c); }
