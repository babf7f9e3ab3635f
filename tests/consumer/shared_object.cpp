// A shared object of someone else's with the engine linked in: the static
// library must be position-independent for this to link.
#include <wendle/wendle.hpp>

#include <string>
#include <string_view>

std::string respelled(std::string_view text) { return wendle::translate(text); }
