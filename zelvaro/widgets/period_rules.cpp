/*
 * Builds the period menu and applies its commands to a CDateSelection. An item's id carries its
 * meaning: a base constant plus the year, or plus a quarter or month counted from 0.
 * PeriodItemChecked and ApplyPeriodChoice undo that sum, so the id blocks must agree across all
 * three functions.
 */
#include "zelvaro/widgets/period_rules.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/data/date_selection.h"

namespace zelvaro::controls {

namespace {

const char* const kMonths[12] = {"Januar", "Februar", "März"_cp1252,     "April",   "Mai",      "Juni",
                                 "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

void Separator(std::vector<PeriodMenuItem>& items) { items.push_back({-1, std::string(), true}); }

} // namespace

std::vector<PeriodMenuItem> PeriodMenuItems(const std::vector<int>& years)
{
    std::vector<PeriodMenuItem> items;
    // The year is added to the base, so 2024 gets the id 25124.
    for (int year : years) items.push_back({kPeriodYearBase + year, std::to_string(year), false});
    Separator(items);
    for (int q = 0; q < 4; ++q)
        items.push_back({kPeriodQuarterFirst + q, std::to_string(q + 1) + ". Quartal", false});
    Separator(items);
    for (int m = 0; m < 12; ++m) items.push_back({kPeriodMonthFirst + m, kMonths[m], false});
    Separator(items);
    items.push_back({kPeriodUserRange, "Datumsauswahl...", false});
    Separator(items);
    items.push_back({kPeriodShowAll, "Alle Buchungen", false});
    return items;
}

bool PeriodItemChecked(const CDateSelection& s, int id)
{
    // Ids count from 0 and the record from 1: 21002 stands for quarter 3.
    if (id >= kPeriodQuarterFirst && id < kPeriodQuarterFirst + 4) return s.m_Quartal == id - kPeriodQuarterFirst + 1;
    if (id >= kPeriodMonthFirst && id < kPeriodMonthFirst + 12) return s.m_Monat == id - kPeriodMonthFirst + 1;
    if (id == kPeriodUserRange) return s.m_UserRange;
    if (id == kPeriodShowAll) return s.m_ShowAll;
    // This test has to come last, because the id of "Alle Buchungen", 24000, also lies above the
    // year base and would read as year 900.
    if (id > kPeriodYearBase) return s.m_Jahr == id - kPeriodYearBase;
    return false;
}

bool ApplyPeriodChoice(CDateSelection& s, int id)
{
    auto takeYearIfNone = [&] {
        // Takes the last entry of m_Jahre; with no years offered, m_Jahr stays -1.
        if (s.m_Jahr == -1 && !s.m_Jahre.empty()) s.m_Jahr = s.m_Jahre.back();
    };
    // These ids cover the years 1900 to 2900. Month and quarter are left alone, so going from
    // March 2023 to 2024 gives March 2024.
    if (id >= 25000 && id <= 26000) {
        s.m_Jahr = id - kPeriodYearBase;
        s.m_UserRange = false;
        s.m_ShowAll = false;
        return true;
    }
    if (id >= kPeriodQuarterFirst && id < kPeriodQuarterFirst + 4) {
        const int q = id - kPeriodQuarterFirst + 1;
        // A second click on the same quarter sets -1 and keeps the year, which leaves the whole
        // year selected. The month is cleared because a record holds a quarter or a month, not
        // both.
        s.m_Quartal = s.m_Quartal == q ? -1 : q;
        s.m_Monat = -1;
        s.m_UserRange = false;
        s.m_ShowAll = false;
        takeYearIfNone();
        return true;
    }
    if (id >= kPeriodMonthFirst && id < kPeriodMonthFirst + 12) {
        const int m = id - kPeriodMonthFirst + 1;
        s.m_Monat = s.m_Monat == m ? -1 : m;
        s.m_Quartal = -1;
        s.m_UserRange = false;
        s.m_ShowAll = false;
        takeYearIfNone();
        return true;
    }
    return false;
}

void ApplyUserRange(CDateSelection& s, std::time_t start, std::time_t end)
{
    s.m_Start = start;
    s.m_Ende = end;
    s.m_UserRange = true;
    s.m_ShowAll = false;
    // The year must go back to -1: PeriodPageRules::Activate looks at it first and would otherwise
    // show the year, not the range.
    s.m_Jahr = s.m_Quartal = s.m_Monat = -1;
}

void ApplyShowAll(CDateSelection& s)
{
    s.m_UserRange = false;
    s.m_ShowAll = true;
    s.m_Jahr = s.m_Quartal = s.m_Monat = -1;
}

const char* BookingModeCaption(bool stapel) { return stapel ? "Buchen im Stapel" : "Buchen im Journal"; }

} // namespace zelvaro::controls
