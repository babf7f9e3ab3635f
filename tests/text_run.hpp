// A run of one character, the stuff long lines are made of in the tests.
#pragma once

#include <cstddef>
#include <string>

inline std::string run(std::size_t count, char c = 'a') { return std::string(count, c); }
