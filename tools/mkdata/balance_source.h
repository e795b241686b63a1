#pragma once
// The balance-sheet mapping as its source gives it (bilanz_skr03.csv):
// account number ranges with their Aktiva, Passiva and profit-and-loss
// positions.

#include <string>
#include <vector>

namespace zlv::mkdata {

struct BalanceRange {
    long first = 0;
    long last = 0;
    std::string context;       // 1252
    std::string assets;        // Aktiva position, empty for none
    std::string liabilities;   // Passiva position
    std::string profitLoss;    // GUV position
};

// Ranges in source order. Throws SourceError for a range that is reversed,
// overlaps another, lies outside 1 to 99999 or names no position.
std::vector<BalanceRange> LoadBalanceRanges(const std::string& sourceDir);

} // namespace zlv::mkdata
