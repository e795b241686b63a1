#pragma once
// Printing a master-data list through the engine's preview: the whole table
// sorted by its list's sort setting (or the chart of accounts in number
// order), with a print set-up stored in the table and page titles of the
// company's name and the list's name.

#include "korvax/korvax.h"

namespace zelvaro::bookings {

// The print callback of the lists: at code 1 the titles are the company's
// name and the list's name; false for codes 0 and 2, true otherwise.
int32_t MasterListPrintCallback(PrintRequest* request, int32_t code);
// The list's name the callback gives as the second title.
void SetMasterListTitle(const char* title);

// Sorts the table by the sort setting, then prints it whole; false when the
// engine refused.
bool PrintMasterList(KORVAX_DB table, const char* sortName, const char* setupName, const char* title);
// "Drucken" of "Konten verwalten": "DruckKontenPlan" by number, set-up
// "DruckKonten"; a failed sort prints nothing.
bool PrintAccountChart(KORVAX_DB table);

} // namespace zelvaro::bookings
