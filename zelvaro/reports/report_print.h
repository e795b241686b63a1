#pragma once
// The report commands and the one print callback every report print hands
// the engine: at code 1 it computes the period, runs the report's engine,
// and gives the filter, the id list and the page titles; at code 3 it
// releases the id list; at code 4 it asks for the report's own period.

#include <string>

#include "korvax/korvax.h"

namespace zelvaro::reports {

// The two questions a report print may ask the user. The headless default
// cancels both.
class ReportDialogs {
public:
    virtual ~ReportDialogs() = default;
    // The account book's range: two account number texts and "Alle Konten
    // ausgeben"; false when cancelled.
    virtual bool ChooseAccountRange(std::string& from, std::string& to, bool& all);
    // The "Datumsbereich" sheet for the report type; it stores the chosen
    // period in the report type's profile slot. False when cancelled.
    virtual bool ChooseDateRange(int type, int variant);
    // "Bilanzausgabeinstellungen": the two flags in and out; false when
    // cancelled.
    virtual bool ChooseBilanzOptions(bool& bilanz, bool& guv);
};
void InstallReportDialogs(ReportDialogs* dialogs);

// The current report type, set by every report command.
extern int g_nBerichtTyp;

// CMainFrame::BerichtDruckCallback.
int32_t BerichtDruckCallback(PrintRequest* request, int32_t code);

// Prints a report type through the engine's preview (the journal's sort,
// the accounts table of the period, the emptied account book before the
// call). False for an unknown type or no open company.
bool PrintReport(int type);

// The balance sheet command (variant 0 journal, 1 Stapel, 2 both): the
// options, the computation for the tool pane's period, the error or the
// warning about positions left out, and the print with "DruckBilanz".
bool PrintBalanceSheet(int variant);
// The variant of a balance sheet command (32867 to 32869), -1 for others.
int BalanceSheetVariantOfCommand(int command);

// Sorts the bookings table by "BerichtJournal#1" (receipt date, receipt
// number, split chain, id), as the journal report and the booking exports
// do; the setting stays changed.
void SortBookingsLikeJournal();

// The accounts table the totals-and-balances list of a type prints.
KORVAX_DB GetSuSaKontenDB(int type);

} // namespace zelvaro::reports
