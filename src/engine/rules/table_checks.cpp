// The rule table held to what one pass needs of it (one_pass_checks.hpp):
// this file does not compile while a check fails, and each failed check
// names the two rules it concerns.
#include "one_pass_checks.hpp"
#include "pass_rules.hpp"

namespace wendle::detail {

inline constexpr check_finding overlaps = check_overlaps(composed_patterns);
template struct overlap_check<overlaps.sound, overlaps.first_rule, overlaps.first_pattern, overlaps.second_rule,
                              overlaps.second_pattern>;

inline constexpr check_finding new_occurrences = check_new_occurrences(composed_patterns);
template struct new_occurrence_check<new_occurrences.sound, new_occurrences.first_rule,
                                     new_occurrences.first_pattern, new_occurrences.second_rule,
                                     new_occurrences.second_pattern>;

inline constexpr check_finding single_edits = check_single_edits(composed_patterns);
template struct single_edit_check<single_edits.sound, single_edits.first_rule, single_edits.first_pattern,
                                  single_edits.second_rule, single_edits.second_pattern>;

static_assert(each_composed_rule_used(composed_patterns),
              "a composed rule covers no new occurrence: remove it from composed_patterns");

}  // namespace wendle::detail
