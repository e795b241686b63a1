/*
 * Reads the balance-sheet mapping from its CSV into a list of account number ranges, keeping the
 * source order. Each row is checked by itself first and then against the ranges accepted so far,
 * and a fault ends the load with the row's place. The generator later writes one record per number
 * without checking again, so it relies on the ranges being disjoint.
 */
#include "tools/mkdata/balance_source.h"

#include "tools/mkdata/source_table.h"

#include <map>

namespace zlv::mkdata {

std::vector<BalanceRange> LoadBalanceRanges(const std::string& sourceDir)
{
    const SourceTable table = SourceTable::Load(sourceDir + "/bilanz_skr03.csv");
    std::vector<BalanceRange> ranges;
    std::map<long, long> taken;   // first -> last
    for (const auto& row : table.Rows()) {
        BalanceRange range;
        // An empty cell becomes -1, which the test below refuses: a missing start is below 1, a
        // missing end lies before its start.
        range.first = table.Number(row, "von", -1);
        range.last = table.Number(row, "bis", -1);
        range.context = table.Value(row, "kontext");
        range.assets = table.Value(row, "aktiva");
        range.liabilities = table.Value(row, "passiva");
        range.profitLoss = table.Value(row, "guv");
        if (range.first < 1 || range.last > 99999 || range.first > range.last)
            table.Fail(row, "range outside 1 to 99999 or reversed");
        if (range.assets.empty() && range.liabilities.empty() && range.profitLoss.empty())
            table.Fail(row, "range without position");
        // Accepted ranges never overlap, so only the two neighbours matter. With 100-199 taken,
        // 150-160 finds no later start, but the range before it ends at 199, past 150, and is
        // refused.
        const auto next = taken.lower_bound(range.first);
        if ((next != taken.end() && next->first <= range.last) ||
            (next != taken.begin() && std::prev(next)->second >= range.first))
            table.Fail(row, "range overlaps another");
        taken[range.first] = range.last;
        ranges.push_back(std::move(range));
    }
    return ranges;
}

} // namespace zlv::mkdata
