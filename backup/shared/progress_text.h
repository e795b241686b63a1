#pragma once
// The arithmetic of the text progress bar, apart from its widget.

#include <string>

namespace backup {

// Width of the done part: client width * (position - lower) / (upper - lower),
// cut towards zero; 0 for an empty range. Positions are not clamped.
int ProgressBarWidth(int clientWidth, int position, int lower, int upper);

// The text the bar shows: its own text when set, else the percentage
// ("33%"), cut towards zero. Empty for an empty range.
std::string ProgressBarText(const std::string& ownText, int position, int lower, int upper);

} // namespace backup
