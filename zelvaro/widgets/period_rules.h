#pragma once
// The tool pane's report period menu and what each of its commands does to
// a period record; plain functions, tested without widgets.

#include <ctime>
#include <string>
#include <vector>

class CDateSelection;

namespace zelvaro::controls {

// Menu ids of the period button.
inline constexpr int kPeriodQuarterFirst = 21000;   // .. 21003
inline constexpr int kPeriodMonthFirst = 22000;     // .. 22011
inline constexpr int kPeriodUserRange = 23000;      // "Datumsauswahl..."
inline constexpr int kPeriodYearBase = 23100;       // + year
inline constexpr int kPeriodShowAll = 24000;        // "Alle Buchungen"
inline constexpr int kPeriodCommandFirst = 21000;
inline constexpr int kPeriodCommandLast = 26000;

// Booking-mode menu ids (handled by the main frame).
inline constexpr int kCommandBuchen = 32775;
inline constexpr int kCommandStapelbuchen = 32776;

struct PeriodMenuItem {
    int id = -1;            // -1 for a separator
    std::string text;       // Windows-1252
    bool separator = false;
};

// The years, quarters, months, "Datumsauswahl..." and "Alle Buchungen",
// with separators between the groups.
std::vector<PeriodMenuItem> PeriodMenuItems(const std::vector<int>& years);
// Whether the item shows a check mark for the selection.
bool PeriodItemChecked(const CDateSelection& selection, int id);

// A year, quarter or month item: true when the id is one of them (the
// record then changed as the menu promises; the range is not computed).
// A quarter or month clicked again clears it; choosing one while no year is
// set takes the highest offered year.
bool ApplyPeriodChoice(CDateSelection& selection, int id);
// "Datumsauswahl..." confirmed with two dates.
void ApplyUserRange(CDateSelection& selection, std::time_t start, std::time_t end);
// "Alle Buchungen": the years and first/last dates are computed again by
// the caller.
void ApplyShowAll(CDateSelection& selection);

// The booking-mode button's caption.
const char* BookingModeCaption(bool stapel);

} // namespace zelvaro::controls
