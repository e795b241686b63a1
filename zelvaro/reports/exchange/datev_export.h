#pragma once
// The DATEV export of the open company: the valid, not reversed bookings of
// the journal, the batch or both within a period of one calendar year
// become "ED00001" and "EV01" in a folder (layout in datev_format.h). The
// settings dialog and the folder choice are the command's (RunDatevExport);
// this part writes the files.

#include <ctime>
#include <string>

#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/reports/exchange/datev_format.h"
#include "zelvaro/reports/exchange/manual_accounts.h"

namespace zelvaro::exchange {

// The master data of the settings record (fields 35 to 40, numbers through
// their integer value) and the range.
DatevHeader DatevHeaderFromSettings(const CEinstellungen& settings, std::time_t start, std::time_t end);

struct DatevExportResult {
    enum class Status { Written, NoBookings, Refused, Failed };
    Status status = Status::Failed;
    std::string message;        // what the user is told; empty when written
    ManualAccountList manualAccounts;
    long blocks = 0;
    int records = 0;
};

// Writes "ED00001" and "EV01" into the folder (a file-system path) for the
// selection (0 journal, 1 batch, 2 both) and the period's range (computed
// by the caller). The bookings are sorted as the journal first. Nothing is
// written when there is no booking, when a number does not fit the layout
// or when the bookings cannot be listed; each file is replaced whole.
DatevExportResult WriteDatevExport(const std::string& folder, int selection, const CEinstellungen& settings,
                                   const CDateSelection& period);

// The filter of a selection: "\eval{IM_STAPEL|=|0} and \eval{INVALID|=|0}"
// and so on.
const char* DatevSelectionFilter(int selection);

} // namespace zelvaro::exchange
