#pragma once
// The smaller sources: the booking texts of the two charts
// (buchungstexte.csv) and the Kontierungs-ABC (kontenabc.csv). Every account
// they name must be an account of its chart.

#include "tools/mkdata/chart_source.h"

#include <string>
#include <vector>

namespace zlv::mkdata {

struct BookingText {
    std::string text;        // 1252
    long skr03Debit = 0;
    long skr03Credit = 0;
    long skr04Debit = 0;
    long skr04Credit = 0;
};

struct AbcEntry {
    std::string keyword;     // 1252
    long skr03 = -1;         // -1 for a heading
    long skr04 = -1;
};

// Throws SourceError for a text given twice, a missing account or an
// account that is not in its chart.
std::vector<BookingText> LoadBookingTexts(const std::string& sourceDir, const Chart& skr03, const Chart& skr04);
// Throws SourceError for an entry with only one number or a number that is
// not in its chart.
std::vector<AbcEntry> LoadAbc(const std::string& sourceDir, const Chart& skr03, const Chart& skr04);

} // namespace zlv::mkdata
