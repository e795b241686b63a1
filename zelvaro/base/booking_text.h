#pragma once
// The longest text the program takes from an outside file into a booking
// (booking text, payee). The table's field sets no length of its own; this
// one holds the longest purpose a bank file carries (14 lines of 27
// characters in the old DTAUS form) with room to spare, and keeps the
// megabytes of a broken file out of the bookings.

#include <cstddef>
#include <string>

namespace zelvaro {

inline constexpr std::size_t kMaxBookingTextLength = 400;

// Cuts the text to that length; true when it was longer.
inline bool CutBookingText(std::string& text)
{
    if (text.size() <= kMaxBookingTextLength) return false;
    text.resize(kMaxBookingTextLength);
    return true;
}

} // namespace zelvaro
