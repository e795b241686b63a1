/*
 * Computes a depreciation plan as a chain of yearly rows and turns finished rows into display
 * texts. BerechneAfaPlan makes the first row from the amount; the rows after it start from the
 * residual and the open months of the row before, so they can only be built in order.
 * DegressiveRate supplies the rate that is compared with an even spread of the rest. PlanTexts
 * formats the result without changing the amounts.
 */
#include "zelvaro/bookings/assets/afa_plan.h"

#include <algorithm>

#include "zelvaro/base/number_text.h"

namespace zelvaro::bookings {

bool IsValidUsefulLife(long years) { return years >= kMinUsefulLife && years <= kMaxUsefulLife; }

double DegressiveRate(int acquisitionYear, int years)
{
    const double linear = 1.0 / years;
    return acquisitionYear < 2006 ? std::min(2 * linear, 0.20) : std::min(3 * linear, 0.30);
}

std::vector<CAFAValue> BerechneAfaPlan(int day, int month, int year, int years, double amount, bool linear,
                                       bool memo)
{
    (void)day; // the plan runs by whole months
    std::vector<CAFAValue> rows;
    if (!IsValidUsefulLife(years) || month < 1 || month > 12) return rows;
    const double linearRate = 1.0 / years;
    const double degressiveRate = linear ? linearRate : DegressiveRate(year, years);
    // A first year after January is partial, so is the one after the last full year.
    const int count = month > 1 ? years + 1 : years;
    rows.reserve(static_cast<size_t>(count));

    CAFAValue first;
    first.remainingMonths = 12 * years;
    // The month of acquisition counts in full: October gives 13 - 10 = 3 months, January 12.
    first.months = 13 - month;
    first.year = year;
    // 12 / R is the yearly share when the rest is spread evenly. Ten years from January 2006 (rate
    // 0.30) stay degressive at R = 48 (0.25) and turn linear at R = 36 (0.33).
    first.degressive = 12.0 / first.remainingMonths < degressiveRate;
    first.rate = first.degressive ? degressiveRate : linearRate;
    first.afa = amount * first.rate * first.months / 12;
    first.residual = amount - first.afa;
    rows.push_back(first);

    for (int i = 1; i < count; ++i) {
        const CAFAValue& previous = rows.back();
        CAFAValue row;
        // Three years from October run 3, 12, 12 and 9 months, which is why such a plan has four
        // rows.
        row.remainingMonths = previous.remainingMonths - previous.months;
        row.months = std::min(row.remainingMonths, 12);
        row.year = year + i;
        // Once linear, always linear: the rule below cannot turn back, as
        // 12 / R only grows while R shrinks.
        row.degressive = 12.0 / row.remainingMonths < degressiveRate;
        // With 12 or fewer months open, 12 / R is at least 1, so the last row takes a linear
        // branch and clears the residual.
        if (row.degressive)
            row.afa = degressiveRate * previous.residual * row.months / 12;
        else if (row.remainingMonths > row.months)
            row.afa = previous.residual / row.remainingMonths * row.months;
        else
            row.afa = memo ? previous.residual - 1 : previous.residual;
        row.residual = previous.residual - row.afa;
        if (row.degressive)
            row.rate = degressiveRate;
        else if (previous.degressive)
            row.rate = previous.residual != 0 ? row.afa / previous.residual : 0;
        else
            row.rate = previous.rate;
        rows.push_back(row);
    }
    // A one-row plan (January, one year) has its last row as its first.
    if (count == 1 && memo) {
        rows[0].afa = amount - 1;
        rows[0].residual = 1;
    }
    return rows;
}

const std::array<const char*, 6>& PlanColumnTitles()
{
    static const std::array<const char*, 6> titles{"Jahr", "Prozent", "Methode", "AFA (EUR)", "AFA kum. (EUR)",
                                                   "Restbuchwert (EUR)"};
    return titles;
}

std::vector<PlanRowTexts> PlanTexts(const std::vector<CAFAValue>& rows)
{
    std::vector<PlanRowTexts> texts;
    double cumulated = 0;
    for (const CAFAValue& row : rows) {
        // Sums the unrounded amounts, so the cumulated text can differ by a cent from the sum of
        // the texts shown.
        cumulated += row.afa;
        texts.push_back({std::to_string(row.year), FormatFixed(row.rate * 100, 2),
                         row.degressive ? "Degressiv" : "Linear", FormatFixed(row.afa, 2), FormatFixed(cumulated, 2),
                         FormatFixed(row.residual, 2)});
    }
    return texts;
}

} // namespace zelvaro::bookings
