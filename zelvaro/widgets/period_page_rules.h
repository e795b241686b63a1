#pragma once
// The rules of the period page "Auswertungszeitraum festlegen" without
// widgets: what the page shows when it becomes active, and what leaving it
// stores. Each user of the page has its own slot of saved periods (the
// report type for reports, 7000 for the DATEV export).

#include <string>

#include "zelvaro/data/date_selection.h"

namespace zelvaro {

enum class PeriodChoice { None, Month, Quarter, Year, Range, All };

// What the page's controls hold.
struct PeriodPageState {
    PeriodChoice choice = PeriodChoice::None;
    int monthIndex = -1;     // 0..11, -1 no selection
    int quarterIndex = -1;   // 0..3
    std::string baseYear;    // "Jahresbasis:"
    std::string from, to;    // "von:" / "bis:"
};

class PeriodPageRules {
public:
    // The bookings of the variant (0 journal, 1 Stapel, 2 both) offer the
    // years and the first and last receipt date; the slot's stored period
    // lies over them (never stored: all bookings).
    PeriodPageRules(int slot, int variant);

    PeriodPageState Activate() const;
    // Leaving the page: false with the message when a date of the range is
    // no date (the slot keeps its content); else the period is stored.
    bool Leave(const PeriodPageState& state, std::string& message);

    CDateSelection selection;
    int slot, variant;
};

// A date text split at the regional date separator (blanks trimmed,
// repeated separators taken as one) into day, month and year at 00:00.
bool ParseRegionalDate(const std::string& text, std::time_t& out);

} // namespace zelvaro
