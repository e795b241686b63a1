#pragma once
// The charts of accounts as their sources give them (zelvaro/res/data/):
// <chart>_kategorien.csv holds the category tree, <chart>.csv the accounts,
// euer_2006.csv the lines of the Anlage EÜR. Loading checks everything the
// generated tables rely on, so a bad source stops the build with its place.

#include <map>
#include <string>
#include <vector>

namespace zlv::mkdata {

struct Category {
    std::string name;                 // 1252
    std::string parent;               // empty at the top level
    bool shownOutsideExpertMode = true;
};

struct Account {
    long number = 0;
    std::string name;                 // 1252
    std::string category;
    int type = 0;                     // id in Kontentypen: 0 income, 1 expense, 2 neutral, 3 assets
    int taxRateId = 0;                // id in Steuersaetze: 0 none, 1 reduced, 2 normal
    int vatPosition = -1;             // Kennzahl of the VAT pre-return; -1 none
    bool automatic = false;
    int euerKennzahl = -1;            // -1 none
};

struct Chart {
    std::string label;                // "skr03"
    std::vector<Category> categories; // parents before children
    std::vector<Account> accounts;    // source order
};

struct EuerLine {
    int kennzahl = 0;
    int line = 0;
    std::string text;
};

// Kennzahl -> line of the form.
using EuerLines = std::map<int, EuerLine>;

EuerLines LoadEuerLines(const std::string& sourceDir);
// Throws SourceError for any fault: duplicate number or name (names compare
// without regard to case), an unknown category or Kennzahl, a value outside
// its range.
Chart LoadChart(const std::string& sourceDir, const std::string& label, const EuerLines& euer);

// Number range of the personal accounts, which the charts leave to the user.
constexpr long kFirstDebtorNumber = 10000;
constexpr long kLastCreditorNumber = 99999;

// Highest tax-rate id of the default rates a company starts with.
constexpr int kLastDefaultTaxRateId = 2;

} // namespace zlv::mkdata
