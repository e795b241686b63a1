#pragma once
// The list views (and with them the print set-ups) the shipped templates
// give the master-data tables. Companies made before a template carried its
// view lack it, and the dialogs would show no rows; opening such a company
// takes the template's settings, as long as nothing of the company's own
// would be lost.

#include <string>
#include <vector>

#include "korvax/korvax.h"

struct ShippedTableSettings {
    const char* file;       // the company table, also the template's name in "Standard"
    const char* listView;   // the view the dialogs show the table with
};
// "Steuersaetze.dbd", "Belegnummern.dbd", "Buchungstexte.dbd", "kontenabc.dbd".
const std::vector<ShippedTableSettings>& ShippedMasterDataSettings();

// Takes the named settings of the template into the table (KORVAX_MoveOptions
// replaces them whole) when the table lacks the entry's view, the template
// has it, and the table holds nothing the template does not also carry by
// name: no filters, no entries of the settings lists, only print set-ups
// and sorts of the template's names. A table that has the view keeps every
// setting. The first key of each of the table's sorts and the table's
// default print set-up and sort stay the user's. Saves the table when it
// took the settings; true then.
bool TakeShippedSettings(KORVAX_DB table, KORVAX_DB templateTable, const ShippedTableSettings& shipped);

// Every opening: the four master-data tables of the open company, each from
// the program's own "Standard" template, else the data folder's copy.
void CompleteShippedSettings(const std::string& dataPath);
