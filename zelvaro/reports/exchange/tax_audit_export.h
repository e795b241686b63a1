#pragma once
// The data a tax auditor asks for, for one year, as tab-separated 1252 text
// files in a new folder named by the date and time of the export
// ("yyyymmddhhmmss", below the company folder):
//   Buchungen_<year>.txt          the journal's postings of the year, 11
//                                 columns, decimal comma in the amounts;
//                                 tabs only between fields, CR LF only
//                                 between lines
//   Summen_und_Salden_<year>.txt  the totals and balances of the accounts
//                                 with movements (7 columns)
//   Kontenplan_<year>.txt         the same accounts' chart entries (4
//                                 columns); in both account files every
//                                 field and every line is closed by a tab
//                                 and CR LF, the last ones included
// An export never replaces an earlier one: when the folder of that second
// exists, "_2", "_3" ... is appended. Each file is written under a
// temporary name and renamed; a failed export removes its new folder.

#include <ctime>
#include <string>
#include <vector>

namespace zelvaro::exchange {

// The output year of the year dialog's text: four digits, 1900 to 2100;
// false for anything else.
bool ParseTaxAuditYear(const std::string& text, int& year);

// "yyyymmddhhmmss" of a local time.
std::string TaxAuditStamp(std::time_t when);

// One line of fields. closed: every field followed by a tab and the line by
// CR LF (the account files); otherwise tabs only between the fields (the
// bookings file joins its lines itself). Tabs, CR and LF inside a value
// become blanks, so a value never shifts the columns.
std::string TaxAuditLine(const std::vector<std::string>& fields, bool closed);

// The captions of the bookings file.
const std::vector<std::string>& TaxAuditBookingCaptions();

struct TaxAuditResult {
    bool ok = false;
    std::string folder;     // the new folder (file-system path, with "/")
    std::string message;    // what the user is told
};

// Writes the three files of the year for the open company into a new
// folder below baseFolder (a file-system path) named by now.
TaxAuditResult WriteTaxAuditExport(const std::string& baseFolder, int year, std::time_t now);

} // namespace zelvaro::exchange
