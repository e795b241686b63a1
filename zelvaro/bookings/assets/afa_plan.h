#pragma once
// The depreciation plan (Abschreibungsplan) of one fixed asset: one row per
// calendar year of its useful life, degressive while the degressive rate is
// better than spreading the residual evenly, then linear to the end. Amounts
// are EUR in double precision without rounding; only the texts of a row
// show two decimals. The register shows the rows, the asset bookings spread
// each row over its months, the plan print-out prints the texts.

#include <array>
#include <string>
#include <vector>

namespace zelvaro::bookings {

// The useful life every entry point accepts; anything else makes no plan.
inline constexpr int kMinUsefulLife = 1, kMaxUsefulLife = 100;
bool IsValidUsefulLife(long years);

struct CAFAValue {
    int remainingMonths = 0;    // months of the useful life open at the start of this year
    int months = 0;             // months depreciated in this year
    int year = 0;
    double rate = 0;            // per year as a fraction (0.30 = 30 %)
    bool degressive = false;
    double afa = 0;             // depreciation of this year
    double residual = 0;        // book value at the end of this year
};

// The degressive rate of an acquisition year for a useful life: before 2006
// twice the linear rate, at most 20 %; from 2006 three times, at most 30 %.
// The year rules of the program end there: later changes of the tax law are
// not built in.
double DegressiveRate(int acquisitionYear, int years);

// The plan of an asset acquired in month (1..12) of year with a useful life
// of years (1..100) and the net amount. linear: degressive never; memo: the
// last row leaves 1 EUR. An out-of-range month or useful life gives no rows.
std::vector<CAFAValue> BerechneAfaPlan(int day, int month, int year, int years, double amount, bool linear,
                                       bool memo);

// The six column titles of the plan list and the texts of its rows: year,
// rate in percent, "Degressiv"/"Linear", AfA, cumulated AfA and residual
// value, the amounts "%.2f".
const std::array<const char*, 6>& PlanColumnTitles();
using PlanRowTexts = std::array<std::string, 6>;
std::vector<PlanRowTexts> PlanTexts(const std::vector<CAFAValue>& rows);

} // namespace zelvaro::bookings
