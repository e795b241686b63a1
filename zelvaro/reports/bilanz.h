#pragma once
// The balance sheet after HGB §266 (Aktiva, Passiva) and the profit-and-loss
// statement (GUV) of a period, from the balances of the accounts and the
// mapping template "bilanz_skr03.dbd", into "bilanz.dbd".

#include <ctime>
#include <string>
#include <vector>

#include "zelvaro/reports/evaluations.h"

namespace zelvaro::reports {

struct BilanzOptions {
    bool bilanz = true;             // "Bilanz"
    bool guv = true;                // "Gewinn und Verlust"
};

// One position whose accounts sum to the other side: the layout shows 0,00.
struct BilanzLeftOut {
    std::string position;
    Cents amount = 0;
};

struct BilanzResult {
    bool ok = false;
    std::string error;              // shown when not ok
    std::vector<BilanzLeftOut> leftOut;
    Cents aktiva = 0, passiva = 0, guv = 0;
};

// Reads the mapping template (the data folder's "Vorlagen", else the
// program's); kept for the program run once read. A missing or unreadable
// template gives false with the message and is tried again next time.
bool LoadBilanzMapping(std::string& error);
// Forgets the mapping (a test switches templates).
void ResetBilanzMapping();

BilanzResult BerechneBilanz(int variant, std::time_t from, std::time_t to, const BilanzOptions& options);

// The warning that names the positions left out; empty when none.
std::string BilanzLeftOutText(const std::vector<BilanzLeftOut>& leftOut);

} // namespace zelvaro::reports
