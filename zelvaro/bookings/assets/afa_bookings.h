#pragma once
// The automatic asset bookings: for every asset of the register its
// acquisition, its depreciation month by month along the plan, the memo
// value at the plan's end and its disposal. They are never edited: each
// run deletes all of them and makes them again from the asset records, so
// past years come out the same and the current year grows month by month.
// Each carries its asset's record id in ANLAGEN_NAME; "-1" there marks a
// former asset booking that stays an ordinary one.

#include <ctime>
#include <string>
#include <vector>

namespace zelvaro::bookings {

// The accounts of the automatic bookings in a chart (skr03, else SKR04).
struct AssetAccounts {
    const char* expense;        // depreciation expense
    const char* disposalGain;   // residual value of a disposal with a gain
    const char* disposalLoss;   // ... with a loss
};
const AssetAccounts& AssetAccountsOf(bool skr03);
// The revenue account of a sale or private withdrawal; "" when the chart
// has none for that percentage.
std::string RevenueAccount(bool skr03, int action, double percent, bool gain);

// Deletes every automatic asset booking; the number deleted.
int DeleteAnlagenBuchungen();

struct AssetRunResult {
    int bookings = 0;                   // bookings made
    int deleted = 0;                    // bookings deleted first (a rebuild)
    std::vector<std::string> warnings;  // one text per asset whose action was ignored
};
// Makes the automatic bookings of every asset as of the day of now, and
// writes each asset's Restbuchwert and Afa kumuliert.
AssetRunResult CreateAnlagenBuchungen(std::time_t now);
// Both, as the program runs them (opening a company, closing the register,
// printing the asset list).
AssetRunResult RebuildAnlagenBuchungen(std::time_t now);

} // namespace zelvaro::bookings
