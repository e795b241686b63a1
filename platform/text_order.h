#pragma once
// The two text orders of sort settings, over the collation of text.h.

#include <string_view>

namespace zlv {

// The plain order (word sort): hyphens and apostrophes are left out first,
// so "co-op" sorts with "coop"; texts equal without them follow compareText.
// compareText itself is the string sort, in which punctuation sorts as
// symbols. 0 exactly when the texts are byte-equal.
int compareWordSort(std::string_view a, std::string_view b);

} // namespace zlv
