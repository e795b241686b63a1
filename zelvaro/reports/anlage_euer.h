#pragma once
// The "Ausfüllhilfe Anlage EÜR" of one business year (report types 30 to 32).

#include <ctime>
#include <string>
#include <vector>

#include "zelvaro/reports/evaluations.h"

namespace zelvaro::reports {

struct TAnlageEURSorter {
    int Zeile = 0;          // the account's form line, 0 without assignment
    int Kontonummer = 0;
    Cents Betrag = 0;
    bool operator<(const TAnlageEURSorter& o) const
    {
        return Zeile != o.Zeile ? Zeile < o.Zeile : Kontonummer < o.Kontonummer;
    }
    bool operator==(const TAnlageEURSorter& o) const { return Zeile == o.Zeile && Kontonummer == o.Kontonummer; }
};
extern std::vector<TAnlageEURSorter> g_AnlageEURListe;

// Fills "eür.dbd" for the year and the variant (0 journal, 1 Stapel, 2 both).
void BerechneAnlageEUR(int year, int variant);

// Why the command refuses a period (empty when it does not): a period over
// two years, or Stapel and journal together from 2007 on.
std::string AnlageEURRefusal(int variant, std::time_t start, std::time_t end);

} // namespace zelvaro::reports
