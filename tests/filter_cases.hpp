// The filter's end-to-end cases in filter_cases.json, which the program's
// tests in Python, the JavaScript package's tests and these share: each
// input and the exact output the filter writes for it.
#pragma once

#include <string>
#include <vector>

struct filter_case {
  std::string input;
  std::string output;
};

// The cases of filter_cases.json, in order; throws std::runtime_error,
// saying where, if the file cannot be read or is not in the case format.
std::vector<filter_case> read_filter_cases();
