/*
 * Computes the bar's width and text in 64-bit integers, so large ranges do not overflow.
 */
#include "backup/shared/progress_text.h"

#include <cstdint>

namespace backup {

int ProgressBarWidth(int clientWidth, int position, int lower, int upper)
{
    // Avoids a division by zero.
    if (upper == lower) return 0;
    // Integer arithmetic: the floating-point form shows 56% for 57 of 100.
    return static_cast<int>(int64_t(clientWidth) * (int64_t(position) - lower) / (int64_t(upper) - lower));
}

std::string ProgressBarText(const std::string& ownText, int position, int lower, int upper)
{
    if (!ownText.empty()) return ownText;
    if (lower >= upper) return {};
    // 1 of 3 gives 100 / 3, shown as "33%".
    return std::to_string((int64_t(position) - lower) * 100 / (int64_t(upper) - lower)) + "%";
}

} // namespace backup
