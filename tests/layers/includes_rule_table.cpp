// Uses the engine's rule table. Built in the rules' layer it compiles;
// built in the driver's streams, which stand beside the engine and use
// none of it, it must not find the header.
#include "rewrite_rule.hpp"

std::size_t pattern_rule_count() { return wendle::detail::pattern_rules.size(); }
